#pragma once

// The setting area: this store; notices, updates and the coded setting choices in
// src/store/setting/; the settings pages' controllers in src/pages/setting/; the views in
// qml/components/setting/ and qml/pages/setting/.

#include "MyAboutConfig.h"
#include "MySettingTypes.h"
#include "MyStore.h"
#include "SettingEntity.h"

#include <QVariantMap>

#include <optional>

// How much animation the user wants. Levels compare by their codes, which are also what the
// settings row holds: Undefined -1 < Disable 10 < Low 20 < Medium 30 < Height 40. A view that needs
// a level animates when isUseAnimated(level) (QML: SettingStore.isUseAnimated(code)).
enum class MyAnimatedLevel_e : int { Undefined = -1, Disable = 10, Low = 20, Medium = 30, Height = 40 };
struct MyAnimatedLevel_c {
    static int weight(MyAnimatedLevel_e level) { return int(level); }
    // weight(a) - weight(b): a plain difference, not cut to -1, 0 and 1.
    static int compareTo(MyAnimatedLevel_e a, MyAnimatedLevel_e b) { return weight(a) - weight(b); }
    // The level of a stored code; nothing for any other number.
    static std::optional<MyAnimatedLevel_e> fromCode(qint64 code);
};

// The interface and behaviour settings. Settings rows (one batched read of 29 rows in initDo; a
// setter assigns, notifies, then writes its row without waiting, unless it says otherwise):
//   1200000 first start (presence only)     1200005 last start's version (rewritten "800")
//   1200002 ignoreVersion, 1200003 ignoreNoticeId (read for the update checks)
//   1200006 useAnimatedLevel (code)          1200009 enable_icon_wave      12000017 enable_icon_rotate
//   1200010 autoStartPlay   1200012 autoIntoMusicWarp   1200013 immersion   12000023 immersion type
//   1200014 audioClickEvent ("2" PlayOrPause, anything else ToMusicWarp, rewritten)
//   1200015 startPageName (no row for none)  1200016 isWakelock (keep-screen-on)
//   12000020 covers in song lists   12000021 list edge fade   12000022 square cover
//   1300000 the now-playing page's tab (0–4, kept for that page)   1300002 musicWarpType
//   1300003 listLayoutType (1, 10, 20)   12000024 mini lyric   12000025 now-playing background
//   (1, 5, 2, 3; 4 reads as 3)   12000027 offline start ("true"/"false"; other text false, rewritten)
//   12000028 showServerManage (the hidden settings page's administration row; "true" shows it)
// Rows 1200008, 1200011 and 12000018 are read and not used. Linux forms: every permission counts
// as granted; keep-screen-on is the desktop's screen saver inhibition (MyKeepAwake); immersion
// is the window's full screen.
class SettingStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool firstStart READ firstStart NOTIFY updated)
    Q_PROPERTY(int lastStartAppVersion READ lastStartAppVersion NOTIFY updated)
    Q_PROPERTY(QString startPageName READ startPageNameText NOTIFY updated)
    Q_PROPERTY(bool immersionModel READ immersionModel NOTIFY updated)
    Q_PROPERTY(bool autoStartPlay READ autoStartPlay NOTIFY updated)
    Q_PROPERTY(bool autoIntoMusicWarp READ autoIntoMusicWarp NOTIFY updated)
    Q_PROPERTY(bool offlineInitApp READ offlineInitApp NOTIFY updated)
    Q_PROPERTY(int useAnimatedLevel READ useAnimatedLevelCode NOTIFY updated)
    Q_PROPERTY(int audioClickEvent READ audioClickEventInt NOTIFY updated)
    Q_PROPERTY(int immersionModelType READ immersionModelTypeInt NOTIFY updated)
    Q_PROPERTY(bool enable_icon_wave READ enableIconWave NOTIFY updated)
    Q_PROPERTY(bool enable_icon_rotate READ enableIconRotate NOTIFY updated)
    Q_PROPERTY(bool isWakelock READ isWakelock NOTIFY updated)
    Q_PROPERTY(bool isShowIconInSongs READ isShowIconInSongs NOTIFY updated)
    Q_PROPERTY(bool isShowListMask READ isShowListMask NOTIFY updated)
    Q_PROPERTY(bool showSquareIcon READ showSquareIcon NOTIFY updated)
    Q_PROPERTY(int listLayoutType READ listLayoutTypeInt NOTIFY updated)
    Q_PROPERTY(int musicWarpType READ musicWarpTypeInt NOTIFY updated)
    Q_PROPERTY(int musicWarpBackgroundType READ musicWarpBackgroundTypeInt NOTIFY updated)
    Q_PROPERTY(int musicWarpMiniLyricShowType READ musicWarpMiniLyricShowTypeInt NOTIFY updated)
    Q_PROPERTY(int musicWarpTabIndex READ musicWarpTabIndex NOTIFY updated)
    Q_PROPERTY(bool showServerManage READ showServerManage NOTIFY updated)
    Q_PROPERTY(QString appBranchName READ appBranchName CONSTANT)

public:
    using MyStore::MyStore;

    static inline const QString appBranchStr = QStringLiteral("Main");
    // The release branch as the about page names it.
    static QString appBranchName() { return appBranchStr; }

    bool firstStart() const { return m_firstStart; }
    int lastStartAppVersion() const { return m_lastStartAppVersion; }
    const std::optional<QString> &startPageName() const { return m_startPageName; }
    QString startPageNameText() const { return m_startPageName.value_or(QString()); }
    bool immersionModel() const { return m_immersionModel; }
    bool autoStartPlay() const { return m_autoStartPlay; }
    bool autoIntoMusicWarp() const { return m_autoIntoMusicWarp; }
    bool offlineInitApp() const { return m_offlineInitApp; }
    MyAudioIconClickEvent_e audioClickEvent() const { return m_audioClickEvent; }
    bool enableIconRotate() const { return m_enableIconRotate; }
    bool enableIconWave() const { return m_enableIconWave; }
    bool isWakelock() const { return m_isWakelock; }
    int ignoreVersion() const { return m_ignoreVersion; }
    qint64 ignoreNoticeId() const { return m_ignoreNoticeId; }
    int audioClickEventInt() const { return int(m_audioClickEvent); }
    ImmersionModelType_e immersionModelType() const { return m_immersionModelType; }
    int immersionModelTypeInt() const { return int(m_immersionModelType); }
    bool isShowIconInSongs() const { return m_isShowIconInSongs; }
    bool isShowListMask() const { return m_isShowListMask; }
    bool showSquareIcon() const { return m_showSquareIcon; }
    MyListLayoutType_e listLayoutType() const { return m_listLayoutType; }
    int listLayoutTypeInt() const { return int(m_listLayoutType); }
    MusicWarpType_e musicWarpType() const { return m_musicWarpType; }
    int musicWarpTypeInt() const { return int(m_musicWarpType); }
    MusicWarpBackgroundType_e musicWarpBackgroundType() const { return m_musicWarpBackgroundType; }
    int musicWarpBackgroundTypeInt() const { return MusicWarpBackgroundType_c::toCode(m_musicWarpBackgroundType); }
    MusicWarpMiniLyricShowType_e musicWarpMiniLyricShowType() const { return m_musicWarpMiniLyricShowType; }
    int musicWarpMiniLyricShowTypeInt() const { return int(m_musicWarpMiniLyricShowType); }
    // The now-playing page's tab as stored at row 1300000 (0 when none was stored).
    int musicWarpTabIndex() const { return m_musicWarpTabIndex; }
    bool showServerManage() const { return m_showServerManage; }
    MyAnimatedLevel_e useAnimatedLevel() const { return m_animatedLevel; }
    int useAnimatedLevelCode() const { return int(m_animatedLevel); }
    // The configured level is at or above `level`.
    bool isUseAnimated(MyAnimatedLevel_e level) const
    {
        return MyAnimatedLevel_c::compareTo(m_animatedLevel, level) >= 0;
    }
    // The same with a level's code (-1, 10, 20, 30, 40).
    Q_INVOKABLE bool isUseAnimated(int levelCode) const { return int(m_animatedLevel) - levelCode >= 0; }

    // Restores the interface and behaviour settings; a missing first-start row marks the first
    // start.
    QCoro::Task<> initDo() override;

    // Shows the user agreement and privacy dialog; completes when the user agreed, once the
    // first-start row is written. Leaving ends the process without it, as does closing, killing
    // or a crash while the dialog shows, so the next start asks again.
    QCoro::Task<> firstStartApp_todo();
    Q_INVOKABLE void openAgreement();
    Q_INVOKABLE void openPrivacyPolicy();

    // ---- notices and the start announcement (SettingStoreNotice.cpp). Requests go to the maker's
    // service; a failure (no reply, a code other than 2000/2777, empty data, data of the wrong
    // shape) gives nothing and keeps the notice known before.
    //
    // The latest notice (GET /api/procedure/get/lastNotice, failures shown when doErrTip); kept in
    // lastNotice.
    QCoro::Task<std::optional<ProcedureNoticeEntity_c>> getLastNotice(bool doErrTip);
    // The latest notice when it is unread (its id above ignoreNoticeId), or whatever it is when
    // enableIgnore is off.
    QCoro::Task<std::optional<ProcedureNoticeEntity_c>> checkNotice(bool doErrTip = true, bool enableIgnore = true);
    // A notice is unread while lastNotice's id is above ignoreNoticeId.
    bool hasNewNotice() const;
    // The notice sheet's Markdown: "## title", a time line "` yyyy-MM-dd HH:mm `" only for a
    // created_time above 0, then the content.
    static QString noticeMarkdown(const ProcedureNoticeEntity_c &notice);
    // Opens the sheet "新通知" with lastNotice (completes once it is open), or, with none known,
    // the toast "暂无新通知 ~ ".
    QCoro::Task<> showNotice();
    static QUrl noticeSheetUrl();
    // The sheet's " 知道了 ": the notice counts as read (row 1200003, only grows) and the views
    // hear of it, so the header's notice button loses its highlight.
    Q_INVOKABLE void readNotice(qint64 id);
    // Raises ignoreNoticeId (never lowers it) and stores it.
    void setIgnoreNotice(qint64 id);
    // The last step of the start: a newer version (silent check) opens the update sheet at once
    // when it is required or important, else the snack bar "发现新版本" with "查看"; then an
    // unread notice (silent check) shows the snack bar "发现新通知" with "查看".
    QCoro::Task<> announceAtStart();

    QCoro::Task<> setImmersionModel(bool on, bool doFullScreen = true);
    Q_INVOKABLE void setAutoStartPlay(bool on);
    Q_INVOKABLE void setAutoIntoMusicWarp(bool on);
    // Nothing flips the switch.
    void setOfflineInitApp(std::optional<bool> on = std::nullopt);
    void setAudioClickEvent(MyAudioIconClickEvent_e event);
    void setImmersionModelType(ImmersionModelType_e type);
    void setUseAnimatedLevel(MyAnimatedLevel_e level, bool doForceUpdate = true);
    void setEnable_icon_wave(std::optional<bool> on = std::nullopt);
    void setEnable_icon_rotate(std::optional<bool> on = std::nullopt);
    void setShowSquareIcon(std::optional<bool> on = std::nullopt);
    void setIsShowIconInSongs(std::optional<bool> on = std::nullopt);
    void setIsShowListMask(std::optional<bool> on = std::nullopt);
    // None removes the row.
    void setStartPageName(std::optional<QString> name);
    void setListLayoutType(MyListLayoutType_e type);
    void setMusicWarpType(MusicWarpType_e type);
    void setMusicWarpMiniLyricShowType(MusicWarpMiniLyricShowType_e type);
    void setMusicWarpBackgroundType(MusicWarpBackgroundType_e type);
    // Takes or releases keep-screen-on, then reads it back (flushIsWakelock).
    QCoro::Task<> setWakelock(bool on);
    QCoro::Task<bool> flushIsWakelock();
    // Desktop Linux asks for none of these: each counts as granted at once.
    QCoro::Task<bool> requestPermission(MySystemPermission_e permission, bool doErrTip = true, bool openAppSetting = true);
    QCoro::Task<bool> hasPermission(MySystemPermission_e permission);
    // Nothing flips it.
    void setShowServerManage(std::optional<bool> on = std::nullopt);
    Q_INVOKABLE void setUseAnimatedLevelCode(int code);
    Q_INVOKABLE void toggleImmersionModel();
    Q_INVOKABLE void setMusicWarpBackgroundTypeCode(int code);

    // ---- version checks (SettingStoreUpdate.cpp). Requests go to the maker's service with the
    // system type "linux" and the branch "Main"; every one shows its failures as toasts unless
    // doErrTip is off. A failure (no reply, a code other than 2000/2777, empty data, data of the
    // wrong shape) gives nothing; the client shows the first three, the store the last.
    //
    // The latest version record (GET /api/procedure/get/lastVersion); kept in lastVersion.
    QCoro::Task<std::optional<ProcedureUpdateEntity_c>> getLastVersion(bool doErrTip);
    // The latest version when it is newer than the running one (and, with enableIgnore, than the
    // ignored version); each offer fetches the lowest supported version anew.
    QCoro::Task<std::optional<ProcedureUpdateEntity_c>> checkUpdate(bool doErrTip = true, bool enableIgnore = true);
    // The same, telling a check that failed (answered false: its failure was shown when doErrTip
    // is on) from an answer without a newer version (answered true, newer empty).
    struct UpdateCheck {
        bool answered = false;
        std::optional<ProcedureUpdateEntity_c> newer;
    };
    QCoro::Task<UpdateCheck> checkUpdateAnswer(bool doErrTip, bool enableIgnore);
    // The lowest supported version (GET …/lowestVersion); on failure lowestVersion becomes the
    // fallback (necessary 200, version -1) and the result is nothing.
    QCoro::Task<std::optional<ProcedureUpdateEntity_c>> getLowestVersion();
    // The running version is below the lowest supported one, which the service marks required.
    QCoro::Task<bool> isNecessaryUpdate();
    // The versions after `from` (GET …/versionLog); kept in versionLog only for the running version.
    QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> getVersionLog(qint64 from = TESSELO_VERSION_CODE);
    // Markdown of the records, last element first; "" for none or an empty list.
    static QString buildVersionLogToMDText(const std::optional<QList<ProcedureUpdateEntity_c>> &list);
    // What the update sheet shows; nothing unless a version newer than the running one is known.
    struct UpdateSheet_c {
        ProcedureUpdateEntity_c version;
        QString logText;
        bool necessary = false;
    };
    QCoro::Task<std::optional<UpdateSheet_c>> prepareUpdateSheet();
    // Opens the update sheet for the known newer version (completes when it is open, or at once).
    QCoro::Task<> showUpdate();
    static QUrl updateSheetUrl();
    // Raises ignoreVersion (never lowers it) and stores it.
    Q_INVOKABLE void setIgnoreVersion(qint64 version);

    std::optional<ProcedureUpdateEntity_c> lastVersion;
    std::optional<ProcedureUpdateEntity_c> lowestVersion;
    std::optional<QList<ProcedureUpdateEntity_c>> versionLog;
    std::optional<ProcedureNoticeEntity_c> lastNotice;

    // ---- client downloads and version publishing (SettingStoreDownload.cpp)
    //
    // The builds offered for download (GET /api/procedure/get/download/list, failures shown):
    // the "Main" builds first, in the reverse of their order in the reply, then the others in
    // reply order. Nothing when the reply failed or its data is not an array of records.
    QCoro::Task<std::optional<QList<ProcedureUpdateEntity_c>>> getDownloadList();
    // Publishes one version record (POST /api/procedure/add/version, failures shown): its fields
    // as the query (name, version, version_str, branch, type, depict, link, important, access,
    // necessary), its download entries (as JSON text) and change log as the form fields
    // "downlist" and "log". True when the service answered 2000 or 2777.
    QCoro::Task<bool> postAddVersion(ProcedureUpdateEntity_c record);

    // Settings rows.
    static constexpr qint64 firstStartRow = 1200000;
    static constexpr qint64 lastVersionRow = 1200005;
    static constexpr qint64 autoStartPlayRow = 1200010;
    static constexpr qint64 autoIntoMusicWarpRow = 1200012;
    static constexpr qint64 immersionRow = 1200013;
    static constexpr qint64 startPageRow = 1200015;
    static constexpr qint64 offlineInitAppRow = 12000027;
    static constexpr qint64 ignoreVersionRow = 1200002, ignoreNoticeIdRow = 1200003, animatedLevelRow = 1200006,
                            iconWaveRow = 1200009, unusedRow1200008 = 1200008, unusedRow1200011 = 1200011,
                            audioClickEventRow = 1200014, musicWarpTabRow = 1300000, wakelockRow = 1200016,
                            iconRotateRow = 12000017, unusedRow12000018 = 12000018, unusedRow12000019 = 12000019,
                            showIconInSongsRow = 12000020, showListMaskRow = 12000021, squareIconRow = 12000022,
                            musicWarpTypeRow = 1300002, listLayoutTypeRow = 1300003, immersionTypeRow = 12000023,
                            miniLyricRow = 12000024, musicWarpBackgroundRow = 12000025, unusedRow12000026 = 12000026,
                            showServerManageRow = 12000028;
    // The agreement and privacy pages the first-start dialog links to.
    static inline const QString &userAgreementUrl = MyAboutConfig::agreementUrl;
    static inline const QString &privacyPolicyUrl = MyAboutConfig::privacyUrl;

protected:
    bool m_firstStart = false;
    int m_lastStartAppVersion = 800;
    std::optional<QString> m_startPageName;
    bool m_immersionModel = false;
    bool m_autoStartPlay = false;
    bool m_autoIntoMusicWarp = false;
    bool m_offlineInitApp = false;
    MyAudioIconClickEvent_e m_audioClickEvent = MyAudioIconClickEvent_e::ToMusicWarp;
    bool m_enableIconRotate = true;
    bool m_enableIconWave = false;
    bool m_isWakelock = false;
    MyAnimatedLevel_e m_animatedLevel = MyAnimatedLevel_e::Height;
    int m_ignoreVersion = 800;
    qint64 m_ignoreNoticeId = -1;
    ImmersionModelType_e m_immersionModelType = ImmersionModelType_e::AllHide;
    bool m_isShowIconInSongs = true;
    bool m_isShowListMask = false;
    bool m_showSquareIcon = false;
    MyListLayoutType_e m_listLayoutType = MyListLayoutType_e::Auto;
    MusicWarpType_e m_musicWarpType = MusicWarpType_e::Default;
    MusicWarpBackgroundType_e m_musicWarpBackgroundType = MusicWarpBackgroundType_e::GradientColor;
    MusicWarpMiniLyricShowType_e m_musicWarpMiniLyricShowType = MusicWarpMiniLyricShowType_e::Show;
    int m_musicWarpTabIndex = 0;
    bool m_showServerManage = false;
};
