#pragma once

#include "MyAudioEngine.h"
#include "MyMpvLoadHook.h"
#include "MyMpvStart.h"

#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

struct mpv_handle;
struct mpv_event;
struct mpv_event_property;

class MyMpvReply;

// The libmpv engine: the one owner of the mpv handle.
//
// Threads: libmpv calls the wakeup callback on its own threads; the callback only posts one
// queued call to this object, and drainEvents() (GUI thread) takes every pending event with
// mpv_wait_event(h, 0) until MPV_EVENT_NONE. Observed properties are registered under the numeric
// ids of PropId and handled in one switch.
//
// Generations: every open() asks libmpv for a new playlist entry; its id is the generation of
// that load. End-of-file, error and position reports count only once the entry of the latest
// open() has started (MPV_EVENT_START_FILE with that id); reports of older entries are dropped.
// Log lines name no entry: libmpv writes a failed media's "Failed to recognize file format."
// after that media's end event and hands log lines out only once no event is waiting, so such a
// line can come after the next load has started. Each open() therefore
// has libmpv print a fence line of its own ahead of the load; an error line counts as the
// load's failure only after that load's fence (the log keeps the order the lines were written).
//
// Audio filters: "af" is one property holding one chain. This engine writes it whole from two
// parts, the user's filters (the equaliser) and its own tempo filter, so changing either never
// drops the other. A chain that libmpv cannot build drops the audio track:
// - during a load, libmpv then ends the load in error before the file has loaded. A load that
//   ends so while the chain held a user part is tried once more without it (whatever libmpv
//   logged, and in whichever order its log and its end-of-file arrive): when the retry loads,
//   the user's part stays dropped; when it fails too, the part is given back and the error
//   reported as it is.
// - while playing, the chain is set with libmpv's "af set" command, which keeps the playing
//   chain when it cannot build the new one and says so: the user's part is then dropped and
//   the tempo part kept, without a gap in the sound.
// - when a video keeps a load alive without its audio track, libmpv only logs it; the user's
//   part is then dropped and the audio track selected again.
// - a chain set in a file's last fraction of a second may drop the file's end with the old chain;
//   the media is then sought to where it plays, so that it still ends (askWhetherEndDropped).
class MyMpvEngine_c : public MyAudioEngine_i {
    Q_OBJECT

public:
    // Creates and initialises the handle. Throws MyException when libmpv refuses.
    MyMpvEngine_c(double volume01, double rate, QObject *parent = nullptr);
    ~MyMpvEngine_c() override;

    QCoro::Task<bool> open(MyEngineMedia_c media) override;
    // The load is paused as open()'s; the "on_load" hook unpauses it for the file's own length
    // (a file-local option, so libmpv starts its sound itself once the file has loaded). A
    // pause() before the hook keeps it paused.
    QCoro::Task<bool> openPlaying(MyEngineMedia_c media) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;
    QCoro::Task<> stopBeforeOpen() override;
    QCoro::Task<> seek(qint64 positionMs) override;
    QCoro::Task<> setVolume(double volume01) override;
    QCoro::Task<> setRatePitch(double rate, double pitch, bool pitchCorrection) override;
    QCoro::Task<> setUserAudioFilters(QString filters) override;
    bool isReadyPlay() const override;
    QCoro::Task<> setProperty(QString name, QString value) override;
    std::optional<int> command(const QString &text) override;
    void watchAudioDevices() override;
    void dispose() override;

    // The value of "af" for the given parts (exposed for tests).
    static QString composeAudioFilters(const QString &userFilters, double rate, double pitch,
                                       bool pitchCorrection);
    QString audioFilters() const { return composeAudioFilters(m_userFilters, m_rate, m_pitch, m_pitchCorrection); }
    // A property read back as text (tests and the console); empty when unavailable.
    QString propertyString(const QString &name);   // starts libmpv if it has not started

    // The handle once libmpv has started (null before, and after dispose); the video output
    // renders from it (MyVideoCtrl_c). handleStarted() tells when it becomes available.
    mpv_handle *handle() const { return m_h; }

    // Opens libmpv on a worker thread, once per process; the future is done when it is open
    // (or known to be missing). Called after the first frame; every later call gives the same.
    static QFuture<void> preload();
    // The same at the very start of a process that was handed files, before the toolkit
    // starts; guessAddress (a local file's address) is loaded paused on the handle at once, so
    // startEarly of the same address only has to start it. beforeLoading runs once the
    // environment is ready for libmpv and before its loading holds the dynamic loader.
    static void preloadBeforeApp(const QString &guessAddress, const std::function<void()> &beforeLoading = {});

    // Starts a local media playing at the current volume on the preload's handle (at once when
    // it is up, else as soon as it is), before anything else of the program runs; open() of the
    // same address then takes it over as it plays. False when this engine has started already.
    bool startEarly(MyEngineMedia_c media) override;

signals:
    void handleStarted();

protected:
    // Every libmpv log line, in the order libmpv hands them out (tests delay them).
    virtual void handleLog(const QString &prefix, const QString &level, const QString &text);
    // Each event taken from libmpv, in its order (tests slow the drain down).
    virtual void handleEvent(mpv_event *event);

private:
    enum PropId : quint64 {
        P_Pause = 1, P_TimePos, P_Duration, P_Playlist, P_Volume, P_Speed, P_CoreIdle,
        P_PausedForCache, P_DemuxerCacheTime, P_AudioParams, P_AudioBitrate, P_AudioDevice,
        P_AudioDeviceList, P_VideoOutParams, P_TrackList, P_EofReached, P_IdleActive, P_SubText,
        P_SecondarySubText,
    };
    enum HookId : quint64 { H_OnLoad = 1 };

    void drainEvents();
    void handleProperty(quint64 id, mpv_event_property *prop);
    void handleHook(quint64 id, quint64 hookId);
    void setBuffering();
    void raiseError(const QString &text);
    // Drops the user's part of the chain and sets the rest; reselectTrack when libmpv dropped
    // the audio track over the refused chain.
    void recoverAudioFilters(bool reselectTrack);
    // The end of the expected load in error before it loaded: true when it is tried again.
    bool retryWithoutUserFilters(int error);
    QCoro::Task<bool> openLoad(MyEngineMedia_c media, bool retry, bool play);
    // Makes the media started early the latest load (right after the handle is taken).
    void adoptEarly(const MyMpvEarlyLoad &early);
    // The address of the media started early until open() takes it over (or replaces it).
    QString m_earlyAddress;
    // Asks for the position until it first advances after a start (see PLAYBACK_RESTART).
    static constexpr quint64 kFirstPositionReply = 1;
    // Asks for the audio parameters while a media plays without them (see P_TimePos).
    static constexpr quint64 kAudioParamsReply = 2;
    // Asks, after each audio filter chain this engine sets, whether the new chain may have
    // dropped the end of the file (see askWhetherEndDropped); replayDroppedEnd takes the answer.
    static constexpr quint64 kEndDroppedReply = 3;
    // Asks whether the media has reached its end as it starts playing (see play()).
    static constexpr quint64 kEndReachedReply = 4;
    int m_endChecks = 0;               // such questions on their way
    quint64 m_endCheckSerial = 0;      // ... the open() serial of the latest
    double m_positionSec = -1;         // the position last reported (s)
    void askWhetherEndDropped();
    void replayDroppedEnd(const QVariantMap &demuxerState);
    bool m_audioParamsKnown = false;    // the last audio parameters passed on were available
    bool m_audioParamsAsked = false;    // ... and a request for them is on its way
    double m_audioParamsAskedAt = -1;   // the position (s) they were last asked for at
    QTimer m_firstPositionPoll;
    int m_firstPositionPolls = 0;
    bool m_positionInDrain = false;   // a position was reported in the running drain
    bool m_polledInDrain = false;     // ... and it was the poll's

    QCoro::Task<int> setAsync(QString name, QString value);
    QCoro::Task<int> commandAsync(QStringList args, qint64 *entryId = nullptr, std::function<void(qint64)> onEntry = {});
    QCoro::Task<> applyAudioFilters();

    // libmpv is loaded and its handle made on first use, not at construction: loading the
    // library and its dependencies takes longer than drawing the first frame. The asynchronous
    // calls wait for the library on a worker (preload), so the GUI thread never opens it for
    // them; only the synchronous ones (console commands, reading a property) may.
    bool ensureHandle();
    QCoro::Task<bool> ensureHandleAsync();
    mpv_handle *m_h = nullptr;
    // Answers the load hook off this thread (null before the handle, or when libmpv refused a
    // client of its own: this thread then answers it).
    std::unique_ptr<MyMpvLoadHook> m_loadHook;
    // What the load hook acts on: the latest media and whether it starts by itself.
    MyMpvLoadHook::Load hookLoad() const;
    void publishLoad();
    double m_initialVolume01 = 1;
    bool m_handleFailed = false;
    bool m_watchDevices = false;
    std::atomic<bool> m_drainPosted{false};
    quint64 m_nextReply = 100;
    QHash<quint64, QPointer<MyMpvReply>> m_pending;

    // The latest open(): its media and generation (the playlist entry id; -1 until known).
    MyEngineMedia_c m_media;
    quint64 m_openSerial = 0;
    qint64 m_expectEntry = -1;
    qint64 m_lastStarted = -1;        // the entry of the latest MPV_EVENT_START_FILE
    qint64 m_lastLoaded = -1;         // the entry of the latest MPV_EVENT_FILE_LOADED
    bool m_active = false;            // the expected entry has started
    QString m_logFence;               // the fence line of the latest open() (see Generations)
    bool m_logFencePassed = false;    // ... has come: later log lines are the latest load's
    bool m_pausedForCache = false;
    bool m_bufferingSent = false;
    bool m_completedSent = false;
    bool m_errorSent = false;
    bool m_playing = false;
    bool m_pauseAsked = false;        // a pause is on its way and libmpv has not reported it yet
    bool m_pauseHeld = false;         // ... held until this thread is done (stopBeforeOpen)
    bool m_playOnLoad = false;        // the latest open() starts playing, and no pause came since
    QString m_loadUserFilters;          // the user's part of the chain the load started with
    QString m_heldFilters;              // the user's part set aside while the load is retried
    bool m_retried = false;             // the latest open() has been tried again once
    bool m_chainRefusedInLoad = false;  // libmpv logged a refused chain before the file loaded
    int m_filterCommands = 0;           // "af set" commands waiting for their answer

    // The latest position heard before the end: with gapless audio libmpv reaches the end of the
    // file while the sound server still holds its last fraction of a second.
    double m_heardPos = -1;
    qint64 m_heardAtMs = 0;
    // Where a seek made while paused went (-1: none). Paused after a seek, libmpv counts the
    // sound it has queued as if it were heard and reports the position about one output
    // latency before it; while paused, and until a report reaches it, it is the position.
    double m_pausedSeekSec = -1;
    double m_durationSec = 0;
    void sendCompletedAfterDrain();

    QString m_userFilters;
    double m_rate = 1;
    double m_pitch = 1;
    bool m_pitchCorrection = true;
};
