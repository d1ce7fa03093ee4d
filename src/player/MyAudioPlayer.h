#pragma once

#include "MyAudioEngine.h"
#include "MyAudioQuality.h"
#include "MyLogger.h"
#include "MyPlayerTypes.h"
#include "MySrc.h"
#include "MyVideoCtrl.h"
#include "MyWebdavAuth_c.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// The player's named audio filters ("equalizer" …), in insertion order. They are joined into the
// one libmpv "af" chain together with the tempo filter of speed and pitch.
struct MyMKProperty_c {
    QList<std::pair<QString, QString>> filters;
    void set(const QString &name, const QString &text);
    QString joined() const;   // the non-empty texts, in order, joined by ","
};

// A WebDAV connection as the player uses it to open a file of the share.
struct MyPlayerWebdavClient_c {
    QString baseUrl;                                          // the connection's link
    std::function<QCoro::Task<bool>()> ping;
    // The connection's credentials and scheme (null or empty: none). With credentials or a
    // trusted certificate the engine opens the file through the media relay, which answers
    // every request (and every stale Digest nonce) for the connection's origin only.
    MyWebdavAuthPtr auth;
    QString trustedCertPem;
};

// The resolution of one source into what the engine opens (see tryGetCacheSrc).
struct MyCacheSrcLookup_c {
    bool lookedUp = false;
    std::optional<SongAudioSrc_c> audio;
    std::optional<SongVideoSrc_c> video;
};

// What the player needs from the stores that own the settings and the play queue. AudioStore
// fills it when it creates the player; every member has a harmless default so tests and tools can
// run a bare player.
struct MyAudioPlayerEnv_c {
    // Writes one settings row (id, value text) without waiting.
    std::function<void(qint64 id, QString value)> writeSetting;
    // enableRememberCurrent of the audio store: the playing position is saved.
    std::function<bool()> rememberPosition;
    // has_initCurrent of the audio store: the saved position has been restored this run.
    std::function<bool()> positionRestored;
    std::function<MyVolumeFadeType_e()> volumeFadeType;
    std::function<MyAudioGainSendBehavior_e()> audioGainSendBehavior;
    // The id (sid) of the play queue's current song.
    std::function<QString()> currentSongId;

    // --- source resolution (absent members: the neighbour is missing, see each) ---
    // The play queue's resolver: (playable addresses or none, success). Absent: every kind plays
    // unchanged, except Bilibili and music-cloud ids, which cannot be resolved and fail.
    std::function<QCoro::Task<std::pair<std::optional<SongSrcCacheValue_c>, bool>>(SongAudioSrc_c)> mediaSrcToUrl;
    // enableMv and enableAutoBiliMV of the audio store, both on.
    std::function<bool()> mvEnabled;
    // doPlayAfterLoadComplete of the audio store: a WebDAV file is fetched whole first.
    std::function<bool()> doPlayAfterLoadComplete;
    // The audio cache: the cache id of a source key; the files under an id (none: no folder);
    // fetching a lock's media into its id's folder (the file, or none); whether a path is a file
    // the cache made (only such files are ever deleted after a play error).
    std::function<qint64(const QString &key)> cacheIdOfKey;
    std::function<QCoro::Task<std::optional<QStringList>>(qint64 id)> getCacheFilelist;
    std::function<QCoro::Task<std::optional<QString>>(MediaSrcLockCache_c lock,
                                                      std::function<void(qint64 received, qint64 total)> progress)>
        putSrcToDirFile;
    std::function<bool(const QString &path)> isCacheFile;
    std::function<bool()> doCacheNetworkMusic;
    std::function<qint64()> allowCacheSongDurationLimitMs;
    // The paths of the song-hash rows with this MD5 and SHA-1, in row order.
    std::function<QCoro::Task<QStringList>(QString md5, QString sha1)> findPathsByHash;
    // Header sets of the media hosts (Host, Referer, Origin, User-Agent) for an address.
    std::function<QHash<QString, QString>(const QString &url)> biliSrcHeaders, mySrcHeaders, myCosHeaders;
    // WebDAV: the client of a file reference's connection; the first-play folder listing.
    std::function<QCoro::Task<std::optional<MyPlayerWebdavClient_c>>(WebdavSrc_c)> webdavClient;
    std::function<bool(qint64 connectionId)> shouldLoadFilelistWhenFirstPlay;
    std::function<QCoro::Task<>(qint64 connectionId, MyPlayerWebdavClient_c client, QString folder)>
        tryLoadFilelistWhenFirstPlay;
    // The bytes of a program asset by name.
    std::function<std::optional<QByteArray>(const QString &name)> readAsset;
};

// The one player of the program. Every view and store that plays, pauses, seeks or changes the
// volume, speed or pitch goes through this object; only its engine touches libmpv or Qt
// Multimedia.
//
// State machine (`state`):
//
//   any          --engine reports playing----------------------------> Play  (then onPlaying)
//   not Completed --libmpv reports not playing, position != 0 ms------> Pause
//   not Completed --libmpv reports not playing, position == 0 ms------> Stop
//   any          --second engine reports paused / stopped-------------> Pause / Stop
//   any          --end of media (once per load)------------------------> Completed (then onPlayerComplete)
//   any          --pause() with a fade---------------------------------> Pause at once, before the engine pauses
//   Play         --failure of the current song-------------------------> Stop  (then onPlayError)
//
// End of file: libmpv keeps the media open at its end (keep-open) and pauses, so the state passes
// Pause -> Completed and onPlayerComplete runs once. Error: the current song's failure path runs
// (log, a cached file the cache made is dropped, the start poll ends, the state leaves Play,
// onPlayError). A song change keeps Play so that no pause shows between two songs; a media that
// failed never reports a pause of its own, so the failure ends that Play. stop(): libmpv pauses
// and keeps the media and its position (so the state becomes Pause, or Stop at 0 ms); the second
// engine stops and rewinds (Stop).
//
// isLoading is true while a source is opened and the start poll of doPlay runs, and while libmpv
// buffers; it turns false on Play, when the poll ends and when a play error is handled.
//
// Fades: a fade steps the volume five times, 100 ms apart. A fade-in makes its first step with the
// engine's start, so the first sample played already sounds; a fade-out hands its last step (to
// silence) to the engine's pause or stop, so no silent stretch waits in the output for the next
// start. Any later transport operation (resume, pause, stop, or another fade) cancels the fade in
// progress: its remaining steps and its closing engine step do not run, and the new fade goes on
// from the volume reached, never from zero again, so pause followed by a quick resume leaves the
// song playing without a gap. A volume the listener sets during a fade (setVolume storing it) is
// where that fade ends: a fade-in stops rising at once; a fade-out goes on falling from it to its
// pause or stop and then returns to it. A shift or mute meanwhile starts from that volume too.
class MyAudioPlayer_c : public QObject {
    Q_OBJECT
    Q_PROPERTY(int state READ stateInt NOTIFY stateChanged)
    Q_PROPERTY(qint64 current READ currentMs NOTIFY currentChanged)
    Q_PROPERTY(qint64 duration READ durationMs NOTIFY durationChanged)
    Q_PROPERTY(double cacheLength READ cacheLength NOTIFY cacheLengthChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(double volume READ volume01 NOTIFY volumeChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(double pitch READ pitch NOTIFY pitchChanged)
    Q_PROPERTY(int quality READ qualityCode NOTIFY qualityChanged)
    Q_PROPERTY(int avType READ avTypeInt NOTIFY avTypeChanged)
    Q_PROPERTY(double fps READ fps NOTIFY fpsChanged)
    Q_PROPERTY(QVariant bitrate READ bitrateVariant NOTIFY bitrateChanged)
    Q_PROPERTY(QVariant audioParams READ audioParams NOTIFY audioParamsChanged)
    Q_PROPERTY(QVariant audioDevice READ audioDevice NOTIFY audioDeviceChanged)
    Q_PROPERTY(QVariant audioDevices READ audioDevices NOTIFY audioDevicesChanged)
    Q_PROPERTY(QVariant tracks READ tracks NOTIFY tracksChanged)
    Q_PROPERTY(MyVideoCtrl_c *videoCtrl READ videoCtrl CONSTANT)

public:
    using AVType = MyAVSrcType_e;

    // The engine of this run; set once by AudioStore::initAudioUseLib before the player exists.
    static inline MyAudioBaseLib_e audioUseLib = MyAudioBaseLib_e::Libmpv;

    // Setting ids the player writes.
    static constexpr qint64 kIdSpeed = 1120002;
    static constexpr qint64 kIdPosition = 1130008;
    static constexpr qint64 kIdVolume = 1130009;
    static constexpr qint64 kIdPitch = 1130016;
    static constexpr qint64 kIdVolumeBeforeMute = 1130025;

    // Opens the engine's library on a worker now, so that the first play does not wait for it
    // (libmpv only; the program calls it right after its first frame).
    static void preloadEngine();
    // The same at the very start of a process handed files, before the toolkit is up, loading
    // the local file firstFile paused; preloadEngine() follows once the toolkit is up. beforeLoading
    // runs first, while nothing holds the dynamic loader (threads it starts start at once).
    static void preloadEngineBeforeApp(const QString &firstFile, const std::function<void()> &beforeLoading = {});

    // Creates the engine chosen by audioUseLib. Throws MyException when libmpv cannot start.
    explicit MyAudioPlayer_c(QObject *parent = nullptr);
    // Uses the given engine (tests, tools).
    explicit MyAudioPlayer_c(std::unique_ptr<MyAudioEngine_i> engine, QObject *parent = nullptr);
    ~MyAudioPlayer_c() override;

    MyAudioPlayerEnv_c env;

    // Hooks of the audio store (each called without waiting; Part of the store's contract).
    std::function<void()> onPlaying, onPause, onPlayError, onPlayerComplete, onResetSourceSucc;
    // Every libmpv log line as "[level] text" (the engine console).
    std::function<void(const QString &)> onPlayerLog;

    // --- observable state -------------------------------------------------------------------
    MyAudioState_e state() const { return m_state; }
    int stateInt() const { return int(m_state); }
    qint64 currentMs() const { return m_currentMs; }
    qint64 durationMs() const { return m_durationMs; }
    double cacheLength() const { return m_cacheLength; }
    bool isLoading() const { return m_isLoading; }
    // The media of the latest open failed (its failure path ran; the next open clears it).
    bool mediaFailed() const { return m_mediaFailed; }
    double volume01() const { return m_volume; }
    // The volume the user chose; every fade returns to it.
    double volumeUserLast() const { return m_volumeUserLast; }
    double volumeBeforeMute() const { return m_volumeBeforeMute; }
    double speed() const { return m_speed; }
    double pitch() const { return m_pitch; }
    bool pitchCorrection() const { return m_pitchCorrection; }
    MyAudioQuality_e quality() const { return m_quality; }
    int qualityCode() const { return MyAudioQuality_c::toCode(m_quality); }
    AVType avType() const { return m_avType; }
    int avTypeInt() const { return int(m_avType); }
    double fps() const { return m_fps; }
    std::optional<double> bitrate() const { return m_bitrate; }
    QVariant bitrateVariant() const { return m_bitrate ? QVariant(*m_bitrate) : QVariant(); }
    QVariant audioParams() const { return m_audioParams; }
    QVariant audioDevice() const { return m_audioDevice; }
    // The first reader starts the engine following the list (see watchAudioDevices).
    QVariant audioDevices() const
    {
        m_engine->watchAudioDevices();
        return m_audioDevices;
    }
    QVariant tracks() const { return m_tracks; }
    MyMKProperty_c audioFilters;

    MyAudioEngine_i *engine() const { return m_engine.get(); }
    // The video output of the libmpv engine; none with the second engine.
    MyVideoCtrl_c *videoCtrl() const { return m_videoCtrl; }

    // --- session and passthrough ------------------------------------------------------------
    // The system audio session: none exists here; these keep the call sites of the contract.
    QCoro::Task<> initDo();
    QCoro::Task<bool> setAudioSessionConfig() { co_return false; }
    QCoro::Task<bool> setAudioSessionActive() { co_return true; }

    // libmpv property / command; the second engine ignores both (the command answers none).
    QCoro::Task<> setMKPlayerProperty(QString name, QString value);
    std::optional<int> setMKCommand(const QString &command);
    // Writes the joined audioFilters into the chain when not empty, or when force is set.
    QCoro::Task<> setMKProperty_af(bool force);
    QCoro::Task<> setAudioTrack(QString track);
    void dispose();

    // --- transport --------------------------------------------------------------------------
    // Opens one resolved media paused (the generation of all later events); see resetSource for
    // a media that starts as it opens.
    QCoro::Task<bool> openMedia(MyEngineMedia_c media);
    // Plays a local media at once, before the play queue is restored (a file handed to a new
    // process), at volume01 and with the start's fade-in when fadeIn is set. The play queue's
    // later openMedia of the same address takes it over as it plays: no second load, the
    // sound and its fade go on; until then a stop leaves it playing (a listener's stop still
    // holds it from the queue's start, see doPlay). The fade runs on, so the caller does not
    // wait for it.
    QCoro::Task<> startEarly(MyEngineMedia_c media, double volume01, bool fadeIn);
    // Whether a media started early waits to be taken over.
    bool hasEarlyStart() const { return !m_earlyAddress.isEmpty(); }
    // The play queue will not take the early media over: it stops.
    void endEarlyStart();
    // A song is asked to start (the play queue makes one current to play it): a pause or stop
    // from now on, until the next resume, holds over the start that follows (see doPlay).
    void startAsked() { m_heldSinceStartAsked = false; }
    // Starts the opened media once the engine is ready (200 ms poll); returns at once. Nothing for
    // a media that has already failed (libmpv may report a file it cannot read before its open
    // answered): the failure has ended its loading, and it would never become ready. Nothing
    // either when the listener paused or stopped since the start was asked for: a media that
    // began by itself is paused.
    Q_INVOKABLE void doPlay();
    bool isReadyPlay() const;
    void removeTimerDoPlay();
    bool hasTimerDoPlay() const { return m_timerDoPlay != nullptr; }

    QCoro::Task<> resume(std::optional<bool> doAnimiated = std::nullopt);
    QCoro::Task<> pause(std::optional<bool> doAnimiated = std::nullopt);
    QCoro::Task<> stop(std::optional<bool> doAnimiated = std::nullopt);
    // stop(false) right before a new source opens (a song change): the engine may leave the
    // media to that source's load when it comes before control returns to the event loop.
    QCoro::Task<> stopForNewSource();
    QCoro::Task<> playOrPause(std::optional<bool> doAnimiated = std::nullopt);
    QCoro::Task<> animatedVolumeChange(double to, double end, double from,
                                       std::function<QCoro::Task<>()> onBeforeDown = {},
                                       std::function<QCoro::Task<>()> onAfterDown = {});

    QCoro::Task<> setVolume(double volume01, bool doFlushVolumeUserLast = true);
    QCoro::Task<> shiftVolume(double delta, bool doFlushVolumeUserLast = true);
    QCoro::Task<> muteVolume();
    QCoro::Task<> resumeVolume();
    // The volume remembered by muteVolume, restored by the audio store at start.
    void setVolumeBeforeMute(double volume01);

    QCoro::Task<> setCurrent(qint64 positionMs, bool checkEnd = false, bool isMust = false);
    QCoro::Task<> setCurrentPercent(double fraction, bool checkEnd);
    QCoro::Task<> shiftCurrent(qint64 deltaMs, bool checkEnd = false);

    // The range a stored or asked speed (0.25 … 3) and pitch (0.5 and above) is held to.
    static double speedInRange(double speed) { return std::clamp(speed, 0.25, 3.0); }
    static double pitchInRange(double pitch) { return std::max(pitch, 0.5); }
    QCoro::Task<> setSpeed(double speed);
    QCoro::Task<> shiftSpeed(double delta);
    QCoro::Task<> setPitch(double pitch);
    // The stored speed, pitch, pitch correction and equaliser filter a media started early plays
    // with already (see startEarly): taken as the player's own, without writing them back.
    void takeEarlySettings(double speed, double pitch, bool pitchCorrection, const QString &equalizer);
    // The user's pitch-correction choice: on, a speed change keeps the pitch.
    QCoro::Task<> setPitchCorrection(bool on);

    // QML conveniences (not waited for).
    Q_INVOKABLE void playOrPauseClick();
    Q_INVOKABLE void setVolumeClick(double volume01);
    Q_INVOKABLE void setCurrentPercentClick(double fraction);

    // The facade's logger, named after the class.
    static const MyLogger &mylog();
    // Waits on the GUI thread's event loop without blocking it.
    static QCoro::Task<> sleepMs(qint64 ms);

    // Reals as stored in settings rows: shortest round-trip text, ".0" for whole numbers.
    static QString realText(double v);
    // Whether a text parses (tolerantly) as a URI with a scheme; the parsed address.
    static std::optional<QUrl> tryParseFullUri(const QString &text);
    // A text for the log: in every http(s) and dav(s) address inside it, the query (signatures,
    // tokens) becomes "?***" and a user name or password before the host becomes "***@"; the
    // token of a media relay address becomes "/***/".
    static QString maskForLog(const QString &text);

    // --- sources --------------------------------------------------------------------------
    // The current song's audio sources in the order given to resetSource, and the index of the
    // one tried or opened.
    QList<SongAudioSrc_c> audioList;
    int audioIndex = 0;
    // The audio source actually opened and the music video opened with it.
    std::optional<SongAudioSrc_c> audioSrc;
    std::optional<SongVideoSrc_c> videoSrc;
    // Pending requests to keep the playing media in the file cache.
    std::optional<MediaSrcLockCache_c> audioLock, videoLock;

    using OnResolved = std::function<QCoro::Task<>(SongAudioSrc_c source, SongAudioSrc_c playable)>;
    // Tries the song's sources in order until one opens; false (after the failure path) when
    // none does. A later resetSource supersedes an earlier one still resolving.
    // startWhenOpened: the caller plays the song at once (doPlay follows). The media then starts
    // by itself as soon as the engine has loaded it, at the volume of the start's fade-in first
    // step (when switching songs fades), so the first sound does not wait for the load to be
    // reported here; doPlay's resume goes on with the fade from that step.
    QCoro::Task<bool> resetSource(QString songId, QList<SongAudioSrc_c> sources, OnResolved onResolved = {},
                                  QString artist = {}, QString cover = {}, QString name = {},
                                  MyAudioQuality_e preferredQuality = MyAudioQuality_e::Upper,
                                  bool startWhenOpened = false);
    // The local replacement of a source: a file with the same hashes, or cached files.
    QCoro::Task<MyCacheSrcLookup_c> tryGetCacheSrc(SongAudioSrc_c source, bool mvEnabled,
                                                   std::optional<qint64> audioSrcKey = std::nullopt);
    // The cache id of a source (-1 without an audio cache).
    qint64 cacheIdOf(const SongAudioSrc_c &source) const;

signals:
    void stateChanged();
    void currentChanged();
    void durationChanged();
    void cacheLengthChanged();
    void isLoadingChanged();
    void volumeChanged();
    void speedChanged();
    void pitchChanged();
    void qualityChanged();
    void avTypeChanged();
    void fpsChanged();
    void bitrateChanged();
    void audioParamsChanged();
    void audioDeviceChanged();
    void audioDevicesChanged();
    void tracksChanged();
    // A play failure of the current song was handled (after onPlayError).
    void playErrorHandled();
    // setCurrent moved the position to positionMs (every seek of the program's).
    void seeked(qint64 positionMs);

protected:
    void setState(MyAudioState_e state);
    void setIsLoading(bool loading);
    void setCacheLength(double fraction);
    void setAvType(AVType type);
    void setQuality(MyAudioQuality_e quality);
    void setDurationMs(qint64 ms);
    void _onPlaying();
    // A local source that records no quality is rated by its mean bitrate (size over duration).
    void estimateQuality();
    void _onPlayerCompleteDo();
    // The failure path of the current song (when songId is the play queue's current song).
    void _onPlayError(const QString &songId);
    // Starts the pending cache-store requests of the playing media (when its length allows).
    void startCacheStore();
    QCoro::Task<bool> _resetAudioSource(SongAudioSrc_c source, OnResolved onResolved, MyAudioQuality_e quality,
                                        bool mvEnabled, quint64 resetSerial);
    QCoro::Task<bool> openWithMpv(SongAudioSrc_c source, SongAudioSrc_c playable, std::optional<SongVideoSrc_c> video,
                                  MyAudioQuality_e quality, bool mvEnabled, qint64 key, quint64 resetSerial);
    QCoro::Task<bool> openWithBasicEngine(SongAudioSrc_c playable, MyAudioQuality_e quality, qint64 key,
                                          quint64 resetSerial);
    // The media of a WebDAV source, or none; cacheable is cleared when it is a local copy.
    QCoro::Task<std::optional<MyEngineMedia_c>> webdavMedia(SongAudioSrc_c playable, MyAudioQuality_e quality,
                                                            qint64 key, bool *cacheable);
    QCoro::Task<std::pair<std::optional<SongSrcCacheValue_c>, bool>> resolve(SongAudioSrc_c source);
    quint64 m_resetSerial = 0;
    // The media of the running resetSource starts as it opens (see resetSource).
    bool m_startWhenOpened = false;
    // Whether the opened media (audio and picture) are files on this machine.
    bool m_mediaIsLocal = false;
    // The media of the latest open failed (its failure path ran).
    bool m_mediaFailed = false;
    // The relay address of the latest WebDAV media: the relay's answer asked for ahead of the
    // engine is dropped when the player gives the media up (MyMediaRelay::dropEarly).
    QString m_relayAddress;

private:
    void connectEngine();
    void onEnginePlaying(bool playing);
    void onEngineLog(const QString &prefix, const QString &level, const QString &text);
    void onEngineBuffered(qint64 bufferedMs);
    void onEnginePosition(qint64 positionMs);
    QCoro::Task<> enginePlayStep();
    QCoro::Task<> enginePauseStep();
    QCoro::Task<> engineStopStep(bool sourceFollows = false);
    QCoro::Task<> stopAs(std::optional<bool> doAnimiated, bool sourceFollows);
    bool fadeRule(std::optional<bool> doAnimiated) const;
    // Cancels a fade in progress; true when one was running.
    bool cancelFade();
    // The volume the listener hears outside fades: during one, the volume it ends on.
    double listenerVolume() const;
    void writeSetting(qint64 id, const QString &value);

    std::unique_ptr<MyAudioEngine_i> m_engine;
    MyVideoCtrl_c *m_videoCtrl = nullptr;

    MyAudioState_e m_state = MyAudioState_e::Stop;
    qint64 m_currentMs = 0;
    qint64 m_durationMs = 0;
    double m_cacheLength = 1;
    bool m_isLoading = false;
    double m_volume = 1;
    double m_volumeUserLast = 1;
    double m_volumeBeforeMute = 1;
    double m_speed = 1;
    double m_pitch = 1;
    bool m_pitchCorrection = true;
    MyAudioQuality_e m_quality = MyAudioQuality_e::Undefined;
    AVType m_avType = AVType::None;
    double m_fps = 0;
    std::optional<double> m_bitrate;
    QVariant m_audioParams, m_audioDevice, m_audioDevices, m_tracks;

    // The media started early, until openMedia takes it over; then, until the next resume,
    // that it plays already (its fade goes on from the volume reached).
    QString m_earlyAddress;
    bool m_earlyTakenOver = false;

    QPointer<QTimer> m_timerDoPlay;
    // A pause or stop came after startAsked() and no resume since.
    bool m_heldSinceStartAsked = false;
    // Counts the listener's resumes, pauses and stops: a start still under way gives way to a
    // later one.
    quint64 m_transportSerial = 0;
    quint64 m_fadeSerial = 0;
    bool m_fading = false;
    // The fade under way rises into sound (a fade-in), and the volume it ends on.
    bool m_fadeRises = false;
    double m_fadeEnd = 1;
    // The media was opened starting at the fade-in's first step: the next resume makes the rest
    // of that fade (from zero, so its first step is the volume already set).
    bool m_fadeStepAtOpen = false;
    // Whether a start of the current media fades in (the fade setting for a song switch).
    bool startFades() const;

    // positionThrottle: at most one write of the position a second, with the latest value.
    QTimer m_positionTimer;
    std::optional<qint64> m_pendingPositionMs;
};
