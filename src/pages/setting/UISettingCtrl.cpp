/*
 * Lets QML read and change interface settings by field name. isOn() and toggle() share one set of
 * names for the on/off settings, while valueText(), options(), current() and choose() share
 * another for settings with several choices. A typical round shows valueText(), offers options()
 * with current() marked, and passes the picked value to choose(). Most fields live in the settings
 * store, but the exit button's belongs to the global store and the song list scrolling to the
 * playlist store. A new setting needs a branch in each method of its group.
 */
#include "UISettingCtrl.h"

#include "GlobalStore.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "PlaylistEntity.h"
#include "PlaylistStore.h"
#include "SettingStore.h"

namespace {

SettingStore *setting() { return GlobalStore::setting_s(); }

// Builds one entry for options(). All three keys are present even without a description, so QML
// can read infoCross on any entry.
QVariantMap option(const QVariant &value, const QString &title, const QString &infoCross = {})
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("title"), title}, {QStringLiteral("infoCross"), infoCross}};
}

// The position in each of these lists is the stored number of the choice, so entries must not be
// reordered. With exitNames, for example, a stored 2 shows "后台播放".
const QStringList immersionNames{QStringLiteral("完全隐藏"), QStringLiteral("部分隐藏"), QStringLiteral("横屏时完全隐藏"),
                                 QStringLiteral("竖屏时完全隐藏")};
const QStringList exitNames{QStringLiteral("询问"), QStringLiteral("退出"), QStringLiteral("后台播放")};
const QStringList musicWarpNames{QStringLiteral("默认"), QStringLiteral("仅词图"), QStringLiteral("仅词图（分离）"),
                                 QStringLiteral("仅列表和歌曲图（分离）")};
const QStringList miniLyricNames{QStringLiteral("显示"), QStringLiteral("隐藏"), QStringLiteral("仅横屏时显示"),
                                 QStringLiteral("仅竖屏时显示")};
const QStringList scrollNames{QStringLiteral("不记录"), QStringLiteral("最后滚动位置"), QStringLiteral("最后播放歌曲")};

// The codes are not consecutive, so a switch replaces the list lookup used for the other fields.
// Any code that is neither list nor grid reads as automatic.
QString listLayoutName(int code)
{
    switch (code) {
    case int(MyListLayoutType_e::ListBox): return QStringLiteral("列表布局");
    case int(MyListLayoutType_e::GridBox): return QStringLiteral("网格布局");
    default: return QStringLiteral("自动");
    }
}

} // namespace

// An unknown field name reads as off.
bool UISettingCtrl::isOn(const QString &field) const
{
    const SettingStore *s = setting();
    if (field == u"isImmersionModel") return s->immersionModel();
    if (field == u"showSquareIcon") return s->showSquareIcon();
    if (field == u"enable_icon_rotate") return s->enableIconRotate();
    if (field == u"enable_icon_wave") return s->enableIconWave();
    if (field == u"isShowIconInSongs") return s->isShowIconInSongs();
    if (field == u"isShowListMask") return s->isShowListMask();
    if (field == u"offlineInitApp") return s->offlineInitApp();
    return false;
}

// Takes no target state: the store's methods are called without a value, so the caller says only
// which setting to change. An unknown name does nothing.
void UISettingCtrl::toggle(const QString &field)
{
    SettingStore *s = setting();
    if (field == u"isImmersionModel") s->toggleImmersionModel();
    else if (field == u"showSquareIcon") s->setShowSquareIcon();
    else if (field == u"enable_icon_rotate") s->setEnable_icon_rotate();
    else if (field == u"enable_icon_wave") s->setEnable_icon_wave();
    else if (field == u"isShowIconInSongs") s->setIsShowIconInSongs();
    else if (field == u"isShowListMask") s->setIsShowListMask();
    else if (field == u"offlineInitApp") s->setOfflineInitApp();
}

QString UISettingCtrl::valueText(const QString &field) const
{
    const SettingStore *s = setting();
    // value() gives an empty string for a number outside the list, where operator[] would assert
    // or read out of bounds.
    if (field == u"immersionModelType") return immersionNames.value(s->immersionModelTypeInt());
    if (field == u"listLayoutType") return listLayoutName(s->listLayoutTypeInt());
    // The stored start page may be absent, and it is passed on as it is. current() puts the music
    // home page in its place instead.
    if (field == u"startPageName") return MyRouteNames_e::getShowName(s->startPageName());
    if (field == u"exitAppBtnClickEventType") return exitNames.value(GlobalStore::global_s()->exitAppBtnClickEventTypeInt());
    if (field == u"musicWarpType") return musicWarpNames.value(s->musicWarpTypeInt());
    if (field == u"musicWarpMiniLyricShowType") return miniLyricNames.value(s->musicWarpMiniLyricShowTypeInt());
    if (field == u"songlistScrollType") return scrollNames.value(GlobalStore::playlist_s()->songlistScrollTypeInt());
    return QString();
}

// The value in each entry is what QML hands back to choose(), so the numbers here must stay within
// what choose() accepts. An unknown field gives an empty list.
QVariantList UISettingCtrl::options(const QString &field) const
{
    // The titles are written out here because the first one also marks the default, which
    // immersionNames does not. A renamed choice has to be changed in both places.
    if (field == u"immersionModelType")
        return {option(0, QStringLiteral("完全隐藏（默认）"), QStringLiteral("尽可能隐藏所有按钮")),
                option(1, QStringLiteral("部分隐藏"), QStringLiteral("隐藏部分按钮")),
                option(2, QStringLiteral("横屏时完全隐藏"), QStringLiteral("横屏时尽可能隐藏所有按钮，竖屏时只隐藏部分按钮")),
                option(3, QStringLiteral("竖屏时完全隐藏"), QStringLiteral("横屏时只隐藏部分按钮，竖屏时尽可能隐藏所有按钮"))};
    if (field == u"listLayoutType")
        return {option(int(MyListLayoutType_e::Auto), listLayoutName(1),
                       QStringLiteral("当屏幕宽高比例接近手机时使用列表布局，接近平板或横屏时使用网格布局")),
                option(int(MyListLayoutType_e::ListBox), listLayoutName(10)),
                option(int(MyListLayoutType_e::GridBox), listLayoutName(20))};
    if (field == u"startPageName") {
        QVariantList out;
        // Built from the same route list that choose() checks against, so each page offered here
        // is also accepted there.
        for (const QString &route : MyRouteNames_e::values())
            out << option(route, MyRouteNames_e::getShowName(route));
        return out;
    }
    if (field == u"exitAppBtnClickEventType")
        return {option(0, exitNames[0]), option(1, exitNames[1]), option(2, exitNames[2])};
    if (field == u"musicWarpType")
        return {option(0, musicWarpNames[0], QStringLiteral("功能全面")),
                option(1, musicWarpNames[1],
                       QStringLiteral("竖屏时仅有歌曲图页面，横屏时仅有歌词页面。性能好，但缺失部分控制功能和播放列表显示")),
                option(2, musicWarpNames[2],
                       QStringLiteral("竖屏时仅有歌词页面和歌曲图页面，横屏时仅有歌词页面。性能较好，但缺失部分控制功能和播放列表显示")),
                option(3, musicWarpNames[3],
                       QStringLiteral("竖屏时仅有播放列表页面和歌曲图页面，横屏时仅有播放列表页面。性能较好，但缺失部分控制功能和歌词页面"))};
    if (field == u"musicWarpMiniLyricShowType")
        return {option(0, miniLyricNames[0]), option(1, miniLyricNames[1]), option(2, miniLyricNames[2]),
                option(3, miniLyricNames[3])};
    if (field == u"songlistScrollType")
        return {option(0, scrollNames[0]),
                option(1, scrollNames[1], QStringLiteral("记录每个歌曲列表最后滚动到的位置，下一次进入歌曲列表时，自动滚动到该位置。")),
                option(2, scrollNames[2], QStringLiteral("记录每个歌曲列表最后播放歌曲，下一次进入歌曲列表时，自动滚动到这首歌曲的位置。"))};
    return {};
}

// Returns the same kind of value that options() puts in its entries, an int or a route string, so
// that QML can match the two. An unknown field gives an invalid QVariant.
QVariant UISettingCtrl::current(const QString &field) const
{
    const SettingStore *s = setting();
    if (field == u"immersionModelType") return s->immersionModelTypeInt();
    if (field == u"listLayoutType") return s->listLayoutTypeInt();
    // No stored start page means the music home page, the counterpart of choose() storing nothing
    // for that route.
    if (field == u"startPageName") return s->startPageName().value_or(MyRouteNames_e::home_music);
    if (field == u"exitAppBtnClickEventType") return GlobalStore::global_s()->exitAppBtnClickEventTypeInt();
    if (field == u"musicWarpType") return s->musicWarpTypeInt();
    if (field == u"musicWarpMiniLyricShowType") return s->musicWarpMiniLyricShowTypeInt();
    if (field == u"songlistScrollType") return GlobalStore::playlist_s()->songlistScrollTypeInt();
    return QVariant();
}

void UISettingCtrl::choose(const QString &field, const QVariant &value)
{
    SettingStore *s = setting();
    // toInt() gives 0 for text that is not a number. A route therefore leaves n at 0, which does
    // not matter because the start page branch reads the value as a string.
    const int n = value.toInt();
    // Shared by the three fields with choices 0 to 3. When the test fails, no later branch matches
    // the field name either, so a 4 changes nothing.
    const bool in4 = n >= 0 && n < 4;
    if (field == u"immersionModelType" && in4) {
        s->setImmersionModelType(ImmersionModelType_e(n));
    } else if (field == u"listLayoutType" && (n == 1 || n == 10 || n == 20)) {
        // The accepted codes are listed one by one because they have gaps. A range test from 1 to
        // 20 would let through a 2, which names no layout.
        s->setListLayoutType(MyListLayoutType_e(n));
    } else if (field == u"startPageName") {
        const QString route = value.toString();
        // Only a route from the list that options() offers may be stored; anything else leaves the
        // start page as it was.
        if (!MyRouteNames_e::values().contains(route))
            return;
        // The music home page is the default: choosing it removes the stored start page.
        s->setStartPageName(route == MyRouteNames_e::home_music ? std::nullopt : std::optional(route));
    } else if (field == u"exitAppBtnClickEventType") {
        GlobalStore::global_s()->setExitAppBtnClickEventTypeInt(n);
    } else if (field == u"musicWarpType" && in4) {
        s->setMusicWarpType(MusicWarpType_e(n));
    } else if (field == u"musicWarpMiniLyricShowType" && in4) {
        s->setMusicWarpMiniLyricShowType(MusicWarpMiniLyricShowType_e(n));
    } else if (field == u"songlistScrollType" && n >= 0 && n < 3) {
        // Any choice, the current one included, forgets every remembered position.
        PlaylistStore *playlist = GlobalStore::playlist_s();
        // The type is set first and the remembered positions are emptied after it, both on the
        // same playlist store.
        playlist->setSonglistScrollType(SonglistAutoScrollType_e(n));
        playlist->setSonglistScrollPostion({});
    }
}

void UISettingCtrl::setAnimatedLevel(int code) { setting()->setUseAnimatedLevelCode(code); }

QString UISettingCtrl::animatedDescription(int code) const
{
    // This general note on performance opens the text for every code. Only 40, 30, 20 and 10 add a
    // second line, so a code such as 25 gives the note alone.
    QString text = QStringLiteral("• 动画效果越高，越消耗性能/耗电，因此您应当根据您的设备性能/需求选择。\n");
    switch (code) {
    case 40: return text + QStringLiteral("• 开启所有的动画效果");
    case 30: return text + QStringLiteral("• 使用大部分的动画效果");
    case 20: return text + QStringLiteral("• 仅使用小部分对性能要求低的动画效果");
    case 10: return text + QStringLiteral("• 禁用绝大部分动画效果");
    default: return text;
    }
}

void UISettingCtrl::setAudioClickEvent(int value)
{
    // Compares with the two enum values before the cast, so no other number becomes an enum value.
    // Other input is ignored.
    if (value == int(MyAudioIconClickEvent_e::ToMusicWarp) || value == int(MyAudioIconClickEvent_e::PlayOrPause))
        setting()->setAudioClickEvent(MyAudioIconClickEvent_e(value));
}

QString UISettingCtrl::audioClickDescription(int value) const
{
    // Any value other than PlayOrPause gets the text for opening the player page. The two texts
    // mirror each other, with click and long press swapped.
    return value == int(MyAudioIconClickEvent_e::PlayOrPause) ? QStringLiteral("点击时播放/暂停；长按时进入播放页面")
                                                              : QStringLiteral("点击时进入播放页面；长按时播放/暂停");
}
