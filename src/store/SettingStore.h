#pragma once

#include "MyStore.h"

#include <optional>

// What a tap on the cover icon does (stored 1 and 2).
enum class MyAudioIconClickEvent_e { ToMusicWarp = 1, PlayOrPause = 2 };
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

// The interface and behaviour settings.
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

public:
    using MyStore::MyStore;

    static inline const QString appBranchStr = QStringLiteral("Main");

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
    // start (and is written at once, so the next start is an ordinary one).
    QCoro::Task<> initDo() override;

    // Shows the user agreement and privacy dialog; completes when the user agreed. Leaving
    // forgets the first-start row and ends the process, so the next start asks again.
    QCoro::Task<> firstStartApp_todo();
    Q_INVOKABLE void openAgreement();
    Q_INVOKABLE void openPrivacyPolicy();

    QCoro::Task<> setImmersionModel(bool on, bool doFullScreen = true);
    Q_INVOKABLE void setAutoStartPlay(bool on);
    Q_INVOKABLE void setAutoIntoMusicWarp(bool on);
    // Nothing flips the switch.
    void setOfflineInitApp(std::optional<bool> on = std::nullopt);

    // Settings rows.
    static constexpr qint64 firstStartRow = 1200000;
    static constexpr qint64 lastVersionRow = 1200005;
    static constexpr qint64 autoStartPlayRow = 1200010;
    static constexpr qint64 autoIntoMusicWarpRow = 1200012;
    static constexpr qint64 immersionRow = 1200013;
    static constexpr qint64 startPageRow = 1200015;
    static constexpr qint64 offlineInitAppRow = 12000027;
    // The agreement and privacy pages the first-start dialog links to.
    static inline const QString userAgreementUrl = QStringLiteral("https://tesselo.app/agreement.html");
    static inline const QString privacyPolicyUrl = QStringLiteral("https://tesselo.app/privacy.html");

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
};
