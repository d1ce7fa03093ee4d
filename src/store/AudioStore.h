#pragma once

// The audio area: this store; the queue's early start, the sleep timer and the cover colours in
// src/store/audio/; the play bar's controllers and the libmpv console's in src/pages/audio/ and
// the now-playing pages in src/pages/musicWarp/; the views in qml/components/audio/.

#include "MyAudioPlayer.h"
#include "MyEQConfig.h"
#include "MyPlayerTypes.h"
#include "MyStore.h"

#include <QTimer>

#include <chrono>
#include <functional>

// What the now-playing cover area shows.
enum class MyIconShowType_e { Photo, Video };
// When a music video goes full screen by itself (stored as position + 1).
enum class MyAutoFullScreen_e { Never, AwalyWhenFullScreen, OnlyHFullScreen, OnlyVFullScreen };

// The audio store: owns the player facade and every playback setting.
//
// Settings: each field below is a settings row (id in the comment). A setter changes the field,
// notifies views (update()), applies the value to libmpv where it has an engine effect, then
// writes the row without waiting, unless it says it waits. Values outside a setting's range take
// the nearest allowed value; texts outside a list take the list's fallback. initDo restores every
// row at start through the same setters; a row that is missing or does not parse keeps the
// default and leaves the engine alone (only "hwdec" is always set).
//
// Player events (hooks installed by onInit):
//   onPlaying          the failure count is cleared; the first playing of the run restores the
//                      position (when not yet done), re-applies the speed and, 500 ms later, the
//                      equaliser bands
//   onPlayError        the failure is counted on the current song; while the play queue's
//                      skip-on-failure setting is on and fewer than 9 failures came in a row,
//                      PlaylistStore::next_click(true, true) tries the next song; otherwise the
//                      toast "播放歌曲失败" is shown
//   onPlayerComplete   one success is counted on the current song, the listen is reported with
//                      the text of the source that played, then completeCallback runs (the play
//                      queue moves on)
//   onResetSourceSucc  resetSourceSucc() is emitted for the views that follow the song
//
// What the store calls in PlaylistStore: ssong(), slist(), doAutoNextWhenPlayFaild(),
// next_click(), songSrcAvailableShiftItemNum(), post_playlist_addListen().
class AudioStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(int iconShowType READ iconShowTypeInt NOTIFY updated)
    Q_PROPERTY(MyAudioPlayer_c *player READ player CONSTANT)
    Q_PROPERTY(int useAudioLib READ useAudioLibInt NOTIFY updated)
    Q_PROPERTY(bool enableLoudnessEnhancer READ enableLoudnessEnhancer NOTIFY updated)
    Q_PROPERTY(bool enableIgnoreSuspend READ enableIgnoreSuspend NOTIFY updated)
    Q_PROPERTY(bool enableIgnoreDurk READ enableIgnoreDurk NOTIFY updated)
    Q_PROPERTY(bool enablePauseWhenUnplugged READ enablePauseWhenUnplugged NOTIFY updated)
    Q_PROPERTY(bool enableEqualizer READ enableEqualizer NOTIFY updated)
    Q_PROPERTY(bool enableRememberCurrent READ enableRememberCurrent NOTIFY updated)
    Q_PROPERTY(bool enableAudioExclusive READ enableAudioExclusive NOTIFY updated)
    Q_PROPERTY(double forwordRewindStep READ forwordRewindStep NOTIFY updated)
    Q_PROPERTY(int volumeFadeType READ volumeFadeTypeInt NOTIFY updated)
    Q_PROPERTY(bool enableMv READ enableMv NOTIFY updated)
    Q_PROPERTY(int autoFullScreen READ autoFullScreenInt NOTIFY updated)
    Q_PROPERTY(bool enableMVAnime4K READ enableMVAnime4K NOTIFY updated)
    Q_PROPERTY(bool enableAutoBiliMV READ enableAutoBiliMV NOTIFY updated)
    Q_PROPERTY(QString mvAnime4KMode READ mvAnime4KMode NOTIFY updated)
    Q_PROPERTY(bool doPlayAfterLoadComplete READ doPlayAfterLoadComplete NOTIFY updated)
    Q_PROPERTY(int audioGainSendBehavior READ audioGainSendBehaviorInt NOTIFY updated)
    Q_PROPERTY(int audioGainSendType READ audioGainSendTypeInt NOTIFY updated)
    Q_PROPERTY(QString hwdec READ hwdec NOTIFY updated)
    Q_PROPERTY(QString hwdecCodecs READ hwdecCodecs NOTIFY updated)
    Q_PROPERTY(qint64 audioSamplerate READ audioSamplerate NOTIFY updated)
    Q_PROPERTY(bool audioPitchCorrection READ audioPitchCorrection NOTIFY updated)
    Q_PROPERTY(QString gaplessAudio READ gaplessAudio NOTIFY updated)
    Q_PROPERTY(bool isShowLyricBtn READ isShowLyricBtn NOTIFY updated)

public:
    // Settings rows of the store (the player writes 1120002, 1130008, 1130009, 1130016 and
    // 1130025 itself, see MyAudioPlayer_c).
    enum SettingId : qint64 {
        kIdLoudnessEnhancer = 1130000,
        kIdIgnoreSuspend = 1130002,
        kIdIgnoreDurk = 1130003,
        kIdPauseWhenUnplugged = 1130004,
        kIdEqualizer = 1130005,
        kIdEQlist = 1130006,
        kIdRememberCurrent = 1130007,
        kIdAudioExclusive = 1130010,
        kIdUseAudioLib = 1130011,
        kIdForwordRewindStep = 1130012,
        kIdVolumeFade = 1130013,
        kIdEQPagelist = 1130014,
        kIdEQPageIndex = 1130015,
        kIdEnableMv = 1130017,
        kIdAutoFullScreen = 1130018,
        kIdMVAnime4K = 1130019,
        kIdAutoBiliMV = 1130020,
        kIdMVAnime4KMode = 1130021,
        kIdPlayAfterLoadComplete = 1130022,
        kIdAudioGainSendBehavior = 1130023,
        kIdAudioGainSendType = 1130024,
        kIdHwdec = 1131000,
        kIdHwdecCodecs = 1131001,
        kIdAudioSamplerate = 1131002,
        kIdAudioPitchCorrection = 1131003,
        kIdGaplessAudio = 1131004,
        kIdShowLyricBtn = 12000018,
    };
    // Failures in a row after which no further song is skipped automatically.
    static constexpr qint64 maxPlayErrorNum = 9;

    // Creates the one player of the program, with the engine fixed for this run.
    explicit AudioStore(QObject *parent = nullptr);
    // Takes over the given player (tests, tools).
    explicit AudioStore(MyAudioPlayer_c *player, QObject *parent = nullptr);

    static AudioStore *to();

    // Reads the engine choice (row 1130011) and fixes it for the run: only the exact text
    // "BasicEngine" selects the second engine. Start-up calls it once, after the database opened
    // and before the player exists.
    static QCoro::Task<> initAudioUseLib();
    static MyAudioBaseLib_e audioUseLib() { return MyAudioPlayer_c::audioUseLib; }

    MyAudioPlayer_c *player() const { return m_player; }

    void onInit() override;
    void onClose() override;
    // Restores every setting, then notifies views once.
    QCoro::Task<> initDo() override;
    // Handed files are heard while the window is built (libmpv only, once the first start was
    // agreed to), in three steps (AudioStoreEarly.cpp):
    // - before the toolkit starts: the few settings needed are read from the database file and
    //   the first of the files that the play queue will accept is found, on a thread of its own;
    static void prepareHandedFilesEarly(QStringList args);
    // - once this process is known to be the only instance: that file starts playing (the first
    //   waits a little for it to be found, the second has it start on the worker once found);
    static void startHandedFileEarly();
    static void startHandedFileWhenFound();
    //   Until that file's sound output is open (at most cap), what would load libraries waits:
    //   the output loads the sound server's libraries under the process's one loader lock.
    static void awaitHandedFileOutput(std::chrono::milliseconds cap);
    // - once the stores exist: the player takes the sound on with its fade; the play queue takes
    //   it over when it plays the handed files.
    void playHandedFileEarly();

    // --- playing state (the player's observables) -------------------------------------------
    bool isLoading() const { return m_player->isLoading(); }
    qint64 current() const { return m_player->currentMs(); }
    qint64 duration() const { return m_player->durationMs(); }
    double cacheLength() const { return m_player->cacheLength(); }
    MyAudioState_e state() const { return m_player->state(); }
    double speed() const { return m_player->speed(); }

    // --- run state ----------------------------------------------------------------------------
    // Failed songs in a row since the last song that reached playing.
    qint64 playErrorNum = 0;
    // The remembered playing position has been applied (or must not be); until then libmpv does
    // not overwrite it.
    bool has_initCurrent = false;
    // No song has reached playing yet in this run.
    bool isFirstPlay = true;
    // Run after each completed song; the play queue installs it (next song by the play mode).
    std::function<void()> completeCallback;

    MyIconShowType_e iconShowType() const { return m_iconShowType; }
    int iconShowTypeInt() const { return int(m_iconShowType); }

    // Restores the playing position of the previous run when the user asked for it (a seek that
    // happens whatever the player's state); sets has_initCurrent in every case.
    QCoro::Task<> initCurrent();
    // Work of the first playing of the run (once, once the settings are restored).
    void firstPlayDo();

    // --- equaliser ----------------------------------------------------------------------------
    // Applies the stored band list (row 1130006) when the equaliser is on, no filter when it is
    // off. A row that does not hold a band list leaves the engine's filter as it is (logged);
    // unreadable bands are skipped. Nothing with the second engine.
    QCoro::Task<> initEQ(bool doSetWhenEmpty = true);
    // Writes the bands (or, with the equaliser off, nothing) as the "equalizer" filter; with
    // doSetWhenEmpty false an empty filter chain leaves "af" untouched.
    QCoro::Task<> setEQlist(QList<MyEQConfigItem_c> bands, bool doSetWhenEmpty = true);

    // The presets (row 1130014); none when nothing readable is stored (the page then shows the
    // default preset). A preset that cannot be read is skipped and logged ("json 解析错误").
    QCoro::Task<std::optional<QList<MyEQConfigPage_c>>> loadPagelist();
    // Writes the presets. Stored elements that loadPagelist skipped are written back after them,
    // so a preset this version cannot read is never lost by saving.
    QCoro::Task<> savePagelist(QList<MyEQConfigPage_c> pages);
    // The index of the current preset among `count` presets (row 1130015), see
    // MyEQConfigPage_c::pageIndexFromStored.
    QCoro::Task<int> loadEQPageIndex(int count);
    QCoro::Task<> saveEQPageIndex(int index);
    // The current preset's bands for the start of the next run (row 1130006).
    QCoro::Task<> saveEQlist(QList<MyEQConfigItem_c> bands);

    // --- settings -----------------------------------------------------------------------------
    MyAudioBaseLib_e useAudioLib() const { return m_useAudioLib; }
    int useAudioLibInt() const { return int(m_useAudioLib); }
    bool enableLoudnessEnhancer() const { return m_enableLoudnessEnhancer; }
    bool enableIgnoreSuspend() const { return m_enableIgnoreSuspend; }
    bool enableIgnoreDurk() const { return m_enableIgnoreDurk; }
    bool enablePauseWhenUnplugged() const { return m_enablePauseWhenUnplugged; }
    bool enableEqualizer() const { return m_enableEqualizer; }
    bool enableRememberCurrent() const { return m_enableRememberCurrent; }
    bool enableAudioExclusive() const { return m_enableAudioExclusive; }
    double forwordRewindStep() const { return m_forwordRewindStep; }
    MyVolumeFadeType_e volumeFadeType() const { return m_volumeFadeType; }
    int volumeFadeTypeInt() const { return int(m_volumeFadeType); }
    bool enableMv() const { return m_enableMv; }
    MyAutoFullScreen_e autoFullScreen() const { return m_autoFullScreen; }
    int autoFullScreenInt() const { return int(m_autoFullScreen); }
    bool enableMVAnime4K() const { return m_enableMVAnime4K; }
    bool enableAutoBiliMV() const { return m_enableAutoBiliMV; }
    QString mvAnime4KMode() const { return m_mvAnime4KMode; }
    bool doPlayAfterLoadComplete() const { return m_doPlayAfterLoadComplete; }
    MyAudioGainSendBehavior_e audioGainSendBehavior() const { return m_audioGainSendBehavior; }
    int audioGainSendBehaviorInt() const { return int(m_audioGainSendBehavior); }
    MyAudioGainSendType_e audioGainSendType() const { return m_audioGainSendType; }
    int audioGainSendTypeInt() const { return int(m_audioGainSendType); }
    QString hwdec() const { return m_hwdec; }
    QString hwdecCodecs() const { return m_hwdecCodecs; }
    qint64 audioSamplerate() const { return m_audioSamplerate; }
    bool audioPitchCorrection() const { return m_audioPitchCorrection; }
    QString gaplessAudio() const { return m_gaplessAudio; }
    bool isShowLyricBtn() const { return m_isShowLyricBtn; }

    // The engine of the next run (row 1130011, by name); this run's engine stays.
    void setUseAudioLib(MyAudioBaseLib_e lib);
    // Replay gain: libmpv "replaygain" = "track" / "no".
    QCoro::Task<> loudnessEnhancer_setEnable(bool on);
    // Stored only: options of a system audio focus this desktop program does not have.
    Q_INVOKABLE void setEnableIgnoreSuspend(bool on);
    Q_INVOKABLE void setEnableIgnoreDurk(bool on);
    Q_INVOKABLE void setEnablePauseWhenUnplugged(bool on);
    // The equaliser switch; with doInitEQ the stored bands are applied (or removed) first. Waits
    // for the write.
    QCoro::Task<> setEnableEqualizer(bool on, bool doInitEQ = true);
    // With doSet_has_initCurrent, the position is saved from now on without being restored.
    Q_INVOKABLE void setEnableRememberCurrent(bool on, bool doSet_has_initCurrent = true);
    // libmpv "audio-exclusive" = "yes" / "no".
    Q_INVOKABLE void setEnableAudioExclusive(bool on);
    // Seconds of the forward and back keys; below 0 becomes 0.
    Q_INVOKABLE void setForwordRewindStep(double seconds);
    void setVolumeFade(MyVolumeFadeType_e type);
    Q_INVOKABLE void setEnableMv(bool on);
    void setAutoFullScreen(MyAutoFullScreen_e type);
    // The Anime4K shaders on or off, with the current mode.
    Q_INVOKABLE void setEnableMVAnime4K(bool on);
    Q_INVOKABLE void setEnableAutoBiliMV(bool on);
    // With saveMode the mode becomes the stored one (the write is waited for); then libmpv
    // "glsl-shaders" gets the mode's shaders, or none when the shaders are off.
    QCoro::Task<> setMVAnime4KMode(QString mode, bool saveMode = true);
    Q_INVOKABLE void setDoPlayAfterLoadComplete(bool on);
    void setAudioGainSendBehavior(MyAudioGainSendBehavior_e behavior);
    void setAudioGainSendType(MyAudioGainSendType_e type);
    // Engine options: a value outside the offered list becomes the list's fallback (see
    // MyMpvProperty.h); the sample rate the nearest offered rate.
    Q_INVOKABLE void setMpvProperty_hwdec(const QString &value);
    Q_INVOKABLE void setMpvProperty_hwdecCodecs(const QString &value);
    Q_INVOKABLE void setMpvProperty_audioSamplerate(qint64 hz);
    Q_INVOKABLE void setMpvProperty_AudioPitchCorrection(bool on);
    Q_INVOKABLE void setMpvProperty_gaplessAudio(const QString &value);
    Q_INVOKABLE void setIsShowLyricBtn(bool on);

    // The store's logger, named after the class.
    static const MyLogger &mylog();

signals:
    // The player opened one of the current song's sources (cover and lyric overlay follow it).
    void resetSourceSucc();

private:
    void installHooks();
    void onPlaying();
    void onPlayError();
    void onPlayerComplete();
    // A setter's common steps: the field, the views, the row (not waited for).
    template <typename T>
    void setStored(T &field, T value, qint64 id, const QString &text)
    {
        field = std::move(value);
        update();
        writeSetting(id, text);
    }
    // Writes one settings row without waiting; a failure (no open database, a full disk) is logged.
    void writeSetting(qint64 id, const QString &value);
    // Sets a libmpv property without waiting (logged on failure).
    void setEngineProperty(const QString &name, const QString &value);

    MyAudioPlayer_c *m_player = nullptr;
    bool m_firstPlayWaits = false;   // firstPlayDo waits for initDo
    MyIconShowType_e m_iconShowType = MyIconShowType_e::Photo;
    // srcTypeWorker: the media kind, debounced by 200 ms.
    QTimer m_srcTypeDebounce;

    MyAudioBaseLib_e m_useAudioLib = MyAudioBaseLib_e::Libmpv;
    bool m_enableLoudnessEnhancer = false;
    bool m_enableIgnoreSuspend = false;
    bool m_enableIgnoreDurk = false;
    bool m_enablePauseWhenUnplugged = true;
    bool m_enableEqualizer = false;
    bool m_enableRememberCurrent = false;
    bool m_enableAudioExclusive = false;
    double m_forwordRewindStep = 5;
    MyVolumeFadeType_e m_volumeFadeType = MyVolumeFadeType_e::Awaly;
    bool m_enableMv = true;
    MyAutoFullScreen_e m_autoFullScreen = MyAutoFullScreen_e::OnlyHFullScreen;
    bool m_enableMVAnime4K = false;
    bool m_enableAutoBiliMV = false;
    QString m_mvAnime4KMode = QStringLiteral("low4");
    bool m_doPlayAfterLoadComplete = false;
    MyAudioGainSendBehavior_e m_audioGainSendBehavior = MyAudioGainSendBehavior_e::SendAndCheck;
    MyAudioGainSendType_e m_audioGainSendType = MyAudioGainSendType_e::Music;
    QString m_hwdec = QStringLiteral("auto-safe");
    QString m_hwdecCodecs = QStringLiteral("h264,vc1,hevc,vp8,vp9,av1");
    qint64 m_audioSamplerate = 0;
    bool m_audioPitchCorrection = true;
    QString m_gaplessAudio = QStringLiteral("weak");
    bool m_isShowLyricBtn = false;
};
