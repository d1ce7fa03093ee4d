/*
 * Decides what the quit dialog offers and carries out a confirmed quit. The Now methods, called
 * from QML on the singleton, read the source store's cache settings at that moment and pass them
 * to static methods that take them as arguments. Clearing, closing the dialog and ending the
 * program go through the replaceable functions of quitEnv().
 */
#include "MainDrawer.h"

#include "GlobalStore.h"
#include "MyLogger.h"
#include "MyRoute.h"
#include "MyStackTrace.h"
#include "SrcStore.h"

#include <QQmlEngine>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MainDrawer"));
    return logger;
}

} // namespace

MainDrawer::QuitEnv MainDrawer::defaultQuitEnv()
{
    return QuitEnv{
        .clearCache = [] { return GlobalStore::src_s()->clearCache(false); },
        .closeDialog = [] { MyRoute_c::back(); },
        .closeApp = [] { GlobalStore::closeApp(); },
    };
}

MainDrawer::QuitEnv &MainDrawer::quitEnv()
{
    static QuitEnv env = defaultQuitEnv();
    return env;
}

MainDrawer *MainDrawer::instance()
{
    static MainDrawer *const s = new MainDrawer();
    return s;
}

MainDrawer *MainDrawer::create(QQmlEngine *, QJSEngine *)
{
    // The QML engine would otherwise own the object the factory returns and delete it, while
    // instance() goes on handing out the same pointer.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

MainDrawer::QuitContent_e MainDrawer::quitContent(const MyCacheConfig_c &config)
{
    // Tested first, so with both settings on the switch decides: doTipWhenClose and
    // autoCleanWhenClose true with the switch off clears nothing.
    if (config.doTipWhenClose)
        return QuitContent_e::CleanSwitch;
    if (config.autoCleanWhenClose)
        return QuitContent_e::AutoClean;
    return QuitContent_e::None;
}

QCoro::Task<> MainDrawer::confirmQuit(MyCacheConfig_c config, bool cleanSwitch)
{
    const QuitContent_e content = quitContent(config);
    const bool clean = content == QuitContent_e::AutoClean || (content == QuitContent_e::CleanSwitch && cleanSwitch);
    if (clean) {
        try {
            QCoro::Task<> clearing = quitEnv().clearCache();
            co_await std::move(clearing);
        } catch (...) {
            // Quitting is what the user asked for: a cache that could not be cleared stays.
            const MyErrorInfo info = myErrorInfo(std::current_exception());
            mylog().severe(MyLogItem(QStringLiteral("clearCache on quit"), QStringList{info.text, info.trace}));
        }
    }
    // Reached whether the clearing succeeded, failed or was not wanted; ending the program comes
    // last.
    quitEnv().closeDialog();
    quitEnv().closeApp();
}

int MainDrawer::quitContentNow() const { return int(quitContent(GlobalStore::src_s()->cacheConfig)); }

MyQmlTask MainDrawer::confirmQuitNow(bool cleanSwitch) const
{
    return confirmQuit(GlobalStore::src_s()->cacheConfig, cleanSwitch);
}

