/*
 * Supplies the hidden settings page with its rows, a reading of the current playback and the
 * switch for the administration row. That switch is copied once, at construction, and rows works
 * from the copy, so a change made by toggleServerManage appears only with a new controller.
 */
#include "HideSettingCtrl.h"

#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyAudioPlayer.h"
#include "MyPopup.h"
#include "PlaylistStore.h"
#include "SettingStore.h"

namespace {

// Each row carries all four keys, with empty strings where it has no icon or route, so QML never
// meets an undefined field.
QVariantMap row(const QString &svg, const QString &title, const QString &action, const QString &route = {})
{
    return {{QStringLiteral("svg"), svg}, {QStringLiteral("title"), title}, {QStringLiteral("action"), action},
            {QStringLiteral("route"), route}};
}

QString stateName(MyAudioState_e state)
{
    switch (state) {
    case MyAudioState_e::Stop: return QStringLiteral("Stop");
    case MyAudioState_e::Play: return QStringLiteral("Play");
    case MyAudioState_e::Pause: return QStringLiteral("Pause");
    case MyAudioState_e::Completed: return QStringLiteral("Completed");
    }
    // Reached only by a value that matches none of the names above; it is then shown as its
    // number.
    return QString::number(int(state));
}

} // namespace

HideSettingCtrl::HideSettingCtrl(QObject *parent)
    : QObject(parent)
    , m_showServerManage(MyStoreRegistry::has<SettingStore>() && GlobalStore::setting_s()->showServerManage())
{
}

QVariantList HideSettingCtrl::rows() const
{
    QVariantList out{
        row(QStringLiteral("info_d"), QStringLiteral("日志"), QStringLiteral("route"), QStringLiteral("/setting/hideSetting/log")),
        row(QStringLiteral("upload"), QStringLiteral("上传日志"), QStringLiteral("upload")),
        row({}, QStringLiteral("自定义服务器"), QStringLiteral("route"), QStringLiteral("/setting/hideSetting/serverNetworkSetting")),
        row({}, QStringLiteral("当前音乐播放信息"), QStringLiteral("playInfo")),
        row({}, QStringLiteral("Libmpv 控制台"), QStringLiteral("route"), QStringLiteral("/setting/hideSetting/libmpvConsole")),
    };
    if (m_showServerManage)
        out << row({}, QStringLiteral("后台管理"), QStringLiteral("route"), QStringLiteral("/serverManage"));
    return out;
}

QVariantMap HideSettingCtrl::playbackInfo() const
{
    // Both texts start as "null", so the result keeps the same keys and readable values when a
    // store is not registered.
    QString song = QStringLiteral("null");
    if (MyStoreRegistry::has<PlaylistStore>())
        song = dumpJson(GlobalStore::playlist_s()->ssong().toJson());
    QString src = QStringLiteral("null");
    // Also the answer without an AudioStore, where "Stop" means that there is no player to ask.
    MyAudioState_e state = MyAudioState_e::Stop;
    if (MyStoreRegistry::has<AudioStore>()) {
        const MyAudioPlayer_c *player = GlobalStore::audio_s()->player();
        // The source is optional: it is unset while nothing has been opened, and src then stays
        // "null".
        if (player->audioSrc)
            src = player->audioSrc->toString();
        state = player->state();
    }
    return {{QStringLiteral("song"), song},
            {QStringLiteral("src"), src},
            {QStringLiteral("state"), QStringLiteral("State - MyAudioState_e.") + stateName(state)}};
}

void HideSettingCtrl::toggleServerManage()
{
    SettingStore *setting = GlobalStore::setting_s();
    setting->setShowServerManage();
    // Reads the setting after the call above, so the toast names the new state and not the one
    // just left.
    MyPopup::showSWinToast(setting->showServerManage() ? QStringLiteral("已开启后台管理入口，重新进入本页生效")
                                                       : QStringLiteral("已关闭后台管理入口，重新进入本页生效"));
}
