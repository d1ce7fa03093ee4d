/*
 * Ties the now-playing page's opening and closing to three single-shot timers and a watcher on the
 * audio store. redirect() and onPageDispose() are counterparts: each stops the other's pending
 * message-list timer before starting its own. While the watcher runs, store updates reach
 * checkIconShowType(), which starts the wait, and act() then decides on navigation. Everything
 * read from or told to the pages goes through the shared hooks.
 */
#include "MuiscWarpMiddleware.h"

#include "GlobalStore.h"
#include "MsgStore.h"
#include "MyTask.h"
#include "SettingStore.h"

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MuiscWarpMiddleware_c"));
    return logger;
}

// Runs from a timer, so the store is looked up when the timer fires; without one, nothing happens.
void setMsgListVisible(bool visible)
{
    if (!MyStoreRegistry::has<MsgStore>())
        return;
    if (visible)
        GlobalStore::msg_s()->show();
    else
        GlobalStore::msg_s()->hide();
}

} // namespace

// The store-backed hooks look their store up at each call, so they follow a store that is
// registered after the hooks were built.
MuiscWarpMiddleware_c::Hooks MuiscWarpMiddleware_c::defaultHooks()
{
    return {
        .setIsHideMax = [](bool) {},
        .setShowSimpleLyric = [](bool) {},
        .currentIndex = [] { return 0; },
        .autoFullScreen = [] {
            return int(MyStoreRegistry::has<AudioStore>() ? toAutoFullScreen(GlobalStore::audio_s()->autoFullScreen())
                                                          : OnlyHFullScreen);
        },
        .immersion = [] {
            return MyStoreRegistry::has<SettingStore>() && GlobalStore::setting_s()->immersionModel();
        },
        .iconShowType = [] {
            return MyStoreRegistry::has<AudioStore>() ? GlobalStore::audio_s()->iconShowType()
                                                      : MyIconShowType_e::Photo;
        },
    };
}

MuiscWarpMiddleware_c::AutoFullScreen MuiscWarpMiddleware_c::toAutoFullScreen(MyAutoFullScreen_e setting)
{
    switch (setting) {
    case MyAutoFullScreen_e::Never: return Never;
    case MyAutoFullScreen_e::AwalyWhenFullScreen: return AwalyWhenFullScreen;
    case MyAutoFullScreen_e::OnlyHFullScreen: return OnlyHFullScreen;
    case MyAutoFullScreen_e::OnlyVFullScreen: return OnlyVFullScreen;
    }
    // Reached only by a value outside the enumerators, such as a stored number cast to the type.
    return OnlyHFullScreen;
}

// The one mutable set for the whole process: assigning a member replaces that hook for every later
// call.
MuiscWarpMiddleware_c::Hooks &MuiscWarpMiddleware_c::hooks()
{
    static Hooks h = defaultHooks();
    return h;
}

// Tab 2 lets a portrait window qualify. For example, Video in portrait on tab 2 with
// OnlyVFullScreen and immersion gives true; on tab 0 the first test already refuses it, whatever
// the setting.
bool MuiscWarpMiddleware_c::shouldOpenFullScreenVideo(MyIconShowType_e type, bool landscape, int tabIndex,
                                                      int autoFullScreen, bool immersion)
{
    if (type != MyIconShowType_e::Video || !(landscape || tabIndex == 2))
        return false;
    switch (autoFullScreen) {
    case AwalyWhenFullScreen: return immersion;
    case OnlyHFullScreen: return immersion && landscape;
    case OnlyVFullScreen: return immersion && !landscape;
    // Never and unknown codes end here.
    default: return false;
    }
}

MuiscWarpMiddleware_c::MuiscWarpMiddleware_c(QObject *parent)
    : QObject(parent)
{
    m_hideMsg.setSingleShot(true);
    m_hideMsg.setInterval(hideMsgDelayMs);
    connect(&m_hideMsg, &QTimer::timeout, this, [] { setMsgListVisible(false); });
    m_showMsg.setSingleShot(true);
    m_showMsg.setInterval(showMsgDelayMs);
    connect(&m_showMsg, &QTimer::timeout, this, [] { setMsgListVisible(true); });
    m_wait.setSingleShot(true);
    m_wait.setInterval(watchWaitMs);
    connect(&m_wait, &QTimer::timeout, this, &MuiscWarpMiddleware_c::act);
}

MuiscWarpMiddleware_c::~MuiscWarpMiddleware_c() { disconnect(m_source); }

std::optional<QString> MuiscWarpMiddleware_c::redirect(const QString &)
{
    const QSizeF view = MyNavigator_c::instance()->viewSize();
    // The height test avoids a division by zero before the view has a size. A view of 600 x 800
    // gives 0.75, one column; a square one gives 1.0 and is not.
    const bool column = view.height() > 0 && view.width() / view.height() < 1.0;
    hooks().setIsHideMax(column);
    hooks().setShowSimpleLyric(false);
    m_showMsg.stop();
    m_hideMsg.start();
    // The route may be visited again while the watcher runs; a second connection would call the
    // check twice for each update and lose the first handle.
    if (!m_watching)
        startWatcher();
    return std::nullopt;
}

void MuiscWarpMiddleware_c::onPageDispose()
{
    m_hideMsg.stop();
    m_showMsg.start();
    stopWatcher();
    hooks().setShowSimpleLyric(true);
}

void MuiscWarpMiddleware_c::startWatcher()
{
    m_watching = true;
    // The kind shown at opening is the baseline: a video already on show does not trigger anything
    // until the kind changes.
    m_lastType = hooks().iconShowType();
    if (MyStoreRegistry::has<AudioStore>())
        m_source = connect(GlobalStore::audio_s(), &MyStore::updated, this, &MuiscWarpMiddleware_c::checkIconShowType);
}

void MuiscWarpMiddleware_c::stopWatcher()
{
    disconnect(m_source);
    // Otherwise a wait begun just before closing would still run act() and navigate after the page
    // has gone.
    m_wait.stop();
    m_watching = false;
}

void MuiscWarpMiddleware_c::checkIconShowType()
{
    if (!m_watching)
        return;
    const MyIconShowType_e type = hooks().iconShowType();
    // The store's signal covers all its updates, so those that leave the kind alone are dropped
    // here.
    if (type == m_lastType)
        return;
    m_lastType = type;
    // A running wait is not restarted, so act() comes 400 ms after the first change, however many
    // follow.
    if (!m_wait.isActive())
        m_wait.start();
}

void MuiscWarpMiddleware_c::act()
{
    // Read again rather than taken from m_lastType, since the decision rests on the kind at this
    // moment.
    const MyIconShowType_e type = hooks().iconShowType();
    // With the video page on top, Photo closes it and any other kind leaves it, so it is never
    // opened twice.
    if (MyRoute_c::currentRoute() == fullScreenVideoRoute) {
        if (type == MyIconShowType_e::Photo)
            MyRoute_c::back();
        return;
    }
    // Orientation comes from the whole window here, while redirect() judges the column layout by
    // the view.
    const QSizeF window = MyNavigator_c::instance()->windowSize();
    const bool landscape = window.width() > window.height();
    if (shouldOpenFullScreenVideo(type, landscape, hooks().currentIndex(), hooks().autoFullScreen(),
                                  hooks().immersion()))
        myDetach(MyRoute_c::toNamed(fullScreenVideoRoute), QStringLiteral("open full-screen video"), mylog());
}
