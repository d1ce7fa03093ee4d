/*
 * Connects the lyric settings page to the theme store, which holds the chosen kind of floating
 * lyric, and opens the style pages. Alerts and page changes are started as detached tasks, so the
 * calls from QML return at once.
 */
#include "LyricSettingCtrl.h"

#include "GlobalStore.h"
#include "MyBarrageOverlay.h"
#include "MyLogger.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "ThemeStore.h"

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("LyricSettingPage"));
    return logger;
}

// Null when no theme store is registered; callers then fall back to kind 0 or do nothing.
ThemeStore *theme() { return MyStoreRegistry::has<ThemeStore>() ? GlobalStore::theme_s() : nullptr; }

void open(const QString &route)
{
    myDetach(MyRoute_c::toNamed(route), QStringLiteral("open ") + route, mylog());
}

} // namespace

LyricSettingCtrl::LyricSettingCtrl(QObject *parent) : QObject(parent)
{
    if (ThemeStore *t = theme())
        connect(t, &MyStore::updated, this, &LyricSettingCtrl::changed);
}

int LyricSettingCtrl::overlayType() const
{
    const ThemeStore *t = theme();
    return t ? int(t->lyricOverlayType()) : 0;
}

QString LyricSettingCtrl::overlayTypeText() const { return overlayTypeText(overlayType()); }

QString LyricSettingCtrl::overlayTypeText(int type)
{
    switch (MyLyricOverlayType_e(type)) {
    case MyLyricOverlayType_e::Desktop: return QStringLiteral("桌面歌词");
    case MyLyricOverlayType_e::statuBar: return QStringLiteral("状态栏歌词。在状态栏上显示歌词");
    case MyLyricOverlayType_e::Barrage: return QStringLiteral("歌词弹幕。把歌词作为弹幕发送，在其他App上也能显示");
    }
    // The cast accepts any integer, so a number outside 0 to 2 matches no case and gives an empty
    // text.
    return QString();
}

bool LyricSettingCtrl::isShowOverlay() const { return MyBarrageOverlay::isShowOverlay(); }

void LyricSettingCtrl::setOverlayType(int type)
{
    // The range test comes before the cast, so a value such as 3 or -1 never reaches the store.
    if (ThemeStore *t = theme(); t && type >= 0 && type <= 2)
        t->setLyricOverlayType(MyLyricOverlayType_e(type));
}

void LyricSettingCtrl::tapOverlaySwitch()
{
    myDetach(MyPopup::showGetAlert(overlayAlertTitle, MyAlertOpt{.contentStr = overlayAlertText}),
             QStringLiteral("the floating lyric alert"), mylog());
}

void LyricSettingCtrl::onLyricBarrageStyleTapDo(int type, const QString &text)
{
    // Both conditions must hold to open a page: with the overlay showing and kind 0 chosen, a tap
    // on the row for kind 2 still gives the toast. Without a store the -1 matches no kind, so the
    // toast is the answer there too.
    if (!MyBarrageOverlay::isShowOverlay() || type != (theme() ? int(theme()->lyricOverlayType()) : -1)) {
        MyPopup::showSWinToast(text);
        return;
    }
    switch (MyLyricOverlayType_e(type)) {
    case MyLyricOverlayType_e::Desktop: open(QStringLiteral("/setting/lyric/desktopStyle")); break;
    case MyLyricOverlayType_e::statuBar: open(QStringLiteral("/setting/lyric/statuBarStyle")); break;
    case MyLyricOverlayType_e::Barrage: open(QStringLiteral("/setting/lyric/barrageStyle")); break;
    }
}

void LyricSettingCtrl::openScrollStyle() { open(QStringLiteral("/setting/lyric/scrollStyle")); }
