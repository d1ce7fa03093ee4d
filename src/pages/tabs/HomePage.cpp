/*
 * Builds the home page's shortcuts from the plugin switches and opens the one tapped, asking for a
 * sign-in where the entry demands it. entries() sends the shortcuts to QML as maps, and tap()
 * takes such a map back and rebuilds the entry from it, so no list is kept between the two calls.
 */
#include "HomePage.h"

#include "GlobalStore.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "PluginsStore.h"
#include "UserStore.h"

#include <QQmlEngine>

QVariantMap HomeSrcEntry_c::toVariant() const
{
    // These keys are read back by tap(); a key renamed here has to be renamed there too.
    return {{QStringLiteral("picture"), picture},
            {QStringLiteral("text"), text},
            {QStringLiteral("route"), route},
            {QStringLiteral("needsSignIn"), needsSignIn}};
}

HomePage *HomePage::instance()
{
    static HomePage *const s = new HomePage();
    return s;
}

HomePage *HomePage::create(QQmlEngine *, QJSEngine *)
{
    // Keeps the engine from deleting the object that instance() goes on returning.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

// The switches are parameters, so the list depends on no store. It has five entries with every
// switch off and eight with all on, the optional ones in the middle.
QList<HomeSrcEntry_c> HomePage::srcEntries(bool enableWebdav, bool enableMusicCloud, bool enableScreenMask)
{
    QList<HomeSrcEntry_c> out{
        {QStringLiteral("song"), MyViewStr_e::song_btn_text(), QStringLiteral("/songs/local")},
        {QStringLiteral("clock"), QStringLiteral("最近"), QStringLiteral("/song/history")},
        {QStringLiteral("lyric"), MyViewStr_e::lyric_btn_text(), QStringLiteral("/lyrics")},
    };
    if (enableWebdav)
        out.append({QStringLiteral("cloud"), QStringLiteral("webdav"), QStringLiteral("/webdav"), true});
    if (enableMusicCloud)
        out.append({QStringLiteral("cloud"), QStringLiteral("音乐云盘"), QStringLiteral("/plugins/cloud"), true});
    if (enableScreenMask)
        out.append({QStringLiteral("screen"), QStringLiteral("屏幕遮罩"), QStringLiteral("/plugins/screenMask")});
    out.append({QStringLiteral("block"), QStringLiteral("插件"), QStringLiteral("/plugins/manager")});
    out.append({QStringLiteral("download"), QStringLiteral("下载"), QStringLiteral("/DownloadSrc")});
    return out;
}

// On false the toast was shown and `open` was not called.
bool HomePage::tapEntry(const HomeSrcEntry_c &entry, bool signedIn, const std::function<void(const QString &)> &open)
{
    if (entry.needsSignIn && !signedIn) {
        MyPopup::showSWinToast(MyViewStr_e::tip_user_needLogin());
        return false;
    }
    open(entry.route);
    return true;
}

QVariantList HomePage::entries() const
{
    const PluginsStore *plugins = GlobalStore::plugin_s();
    QVariantList out;
    for (const HomeSrcEntry_c &entry :
         srcEntries(plugins->enableWebdav(), plugins->enableMusicCloud(), plugins->enableScreenMask()))
        out.append(entry.toVariant());
    return out;
}

bool HomePage::tap(const QVariantMap &entry) const
{
    // A missing key reads as an empty string or false, so a map without "needsSignIn" skips the
    // sign-in check.
    const HomeSrcEntry_c e{entry.value(QStringLiteral("picture")).toString(), entry.value(QStringLiteral("text")).toString(),
                           entry.value(QStringLiteral("route")).toString(),
                           entry.value(QStringLiteral("needsSignIn")).toBool()};
    // The sign-in state is read at the tap, so a list built before signing in still works
    // afterwards.
    return tapEntry(e, GlobalStore::user_s()->isLogin(), [](const QString &route) {
        myDetach(MyRoute_c::toNamed(route), QStringLiteral("open ") + route);
    });
}
