#include "MyMpvEngine.h"

#include "MyMpvLoader.h"
#include "MyMpvStart.h"

#include "MyLogger.h"
#include "MyMpvHandleKeeper.h"
#include "MyStackTrace.h"
#include "MyTask.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDateTime>
#include <QTimer>
#include <QMetaObject>
#include <QUrl>

#include <mpv/client.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <functional>
#include <utility>

// One pending asynchronous request; drainEvents() fills it from its reply event.
class MyMpvReply : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int error = 0;
    qint64 entryId = -1;
    // Called where the answer comes in the stream of events, before any later event is handled
    // (the awaiting coroutine resumes only after the running drain).
    std::function<void(qint64 entryId)> onEntry;
signals:
    void done();
};

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyMpvEngine_c"));
    return logger;
}

QString fmt8(double v) { return QString::number(v, 'f', 8); }

// The start of the line each load has libmpv print ahead of it (followed by the load's serial).
constexpr char kLogFencePrefix[] = "tesselo: the next lines are of load ";

QVariant nodeToVariant(const mpv_node *node)
{
    switch (node->format) {
    case MPV_FORMAT_STRING: return QString::fromUtf8(node->u.string);
    case MPV_FORMAT_FLAG: return bool(node->u.flag);
    case MPV_FORMAT_INT64: return qlonglong(node->u.int64);
    case MPV_FORMAT_DOUBLE: return node->u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node->u.list->num; ++i)
            list << nodeToVariant(&node->u.list->values[i]);
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node->u.list->num; ++i)
            map.insert(QString::fromUtf8(node->u.list->keys[i]), nodeToVariant(&node->u.list->values[i]));
        return map;
    }
    default: return {};
    }
}

} // namespace

MyMpvEngine_c::MyMpvEngine_c(double volume01, double rate, QObject *parent)
    : MyAudioEngine_i(parent)
    , m_initialVolume01(volume01)
    , m_rate(rate)
{
    m_firstPositionPoll.setInterval(5);
    connect(&m_firstPositionPoll, &QTimer::timeout, this, [this] {
        if (!m_h || ++m_firstPositionPolls > 20) {
            m_firstPositionPoll.stop();
            return;
        }
        mpv_get_property_async(m_h, kFirstPositionReply, "time-pos", MPV_FORMAT_DOUBLE);
    });
}

QFuture<void> MyMpvEngine_c::preload() { return myMpvPreload(); }

void MyMpvEngine_c::preloadBeforeApp(const QString &guessAddress, const std::function<void()> &beforeLoading)
{
    myMpvPreloadBeforeApp(guessAddress, beforeLoading);
}

bool MyMpvEngine_c::startEarly(MyEngineMedia_c media)
{
    if (m_h || m_handleFailed || !media.isLocal || !media.externalAudio.isEmpty() || media.address.isEmpty())
        return false;
    if (!myMpvRequestEarly(media.address.toUtf8(), m_initialVolume01))
        return false;
    // Taken over as soon as libmpv is up, so the position and the state follow the sound.
    myDetach(ensureHandleAsync(), QStringLiteral("start libmpv"), mylog());
    return true;
}

QCoro::Task<bool> MyMpvEngine_c::ensureHandleAsync()
{
    if (m_h || m_handleFailed)
        co_return m_h != nullptr;
    QPointer<MyMpvEngine_c> self(this);
    co_await preload();
    co_return self && ensureHandle();
}

bool MyMpvEngine_c::ensureHandle()
{
    if (m_h)
        return true;
    if (m_handleFailed)
        return false;
    const double volume01 = m_initialVolume01;
    // The preload's handle when it is ready (a caller that cannot wait for it waits here rather
    // than start a second core beside it), else one made now.
    preload().waitForFinished();
    m_h = myMpvTakePrepared();
    if (!m_h) {
        QStringList error;
        m_h = myMpvCreateInitialized(&error);
        if (!m_h) {
            m_handleFailed = true;
            mylog().severe(MyLogItem(QStringLiteral("libmpv"), error));
            return false;
        }
    }
    const MyMpvEarlyLoad early = myMpvTakeEarly(m_h);
    const MyMpvLoadInfo load = myMpvLoadInfo();
    mylog().config(MyLogItem(QStringLiteral("libmpv"),
                             QStringList{QStringLiteral("opened in %1 ms").arg(load.ms),
                                         load.onMainThread ? QStringLiteral("on the GUI thread") : QStringLiteral("on a worker")}));

    const struct { PropId id; const char *name; mpv_format format; } observed[] = {
        {P_Pause, "pause", MPV_FORMAT_FLAG}, {P_TimePos, "time-pos", MPV_FORMAT_DOUBLE},
        {P_Duration, "duration", MPV_FORMAT_DOUBLE}, {P_Playlist, "playlist", MPV_FORMAT_NODE},
        {P_Volume, "volume", MPV_FORMAT_DOUBLE}, {P_Speed, "speed", MPV_FORMAT_DOUBLE},
        {P_CoreIdle, "core-idle", MPV_FORMAT_FLAG}, {P_PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG},
        {P_DemuxerCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE},
        {P_AudioParams, "audio-params", MPV_FORMAT_NODE}, {P_AudioBitrate, "audio-bitrate", MPV_FORMAT_DOUBLE},
        {P_AudioDevice, "audio-device", MPV_FORMAT_NODE},
        {P_VideoOutParams, "video-out-params", MPV_FORMAT_NODE}, {P_TrackList, "track-list", MPV_FORMAT_NODE},
        {P_EofReached, "eof-reached", MPV_FORMAT_FLAG}, {P_IdleActive, "idle-active", MPV_FORMAT_FLAG},
        {P_SubText, "sub-text", MPV_FORMAT_NODE}, {P_SecondarySubText, "secondary-sub-text", MPV_FORMAT_NODE},
    };
    for (const auto &p : observed)
        mpv_observe_property(m_h, p.id, p.name, p.format);
    if (m_watchDevices)
        mpv_observe_property(m_h, P_AudioDeviceList, "audio-device-list", MPV_FORMAT_NODE);
    mpv_request_log_messages(m_h, "info");
    // Each load sets the headers of its own (none for an address they were not given for), so no
    // unload hook is needed. A hook holds libmpv until it is answered: its own thread does.
    m_loadHook = std::make_unique<MyMpvLoadHook>(m_h);
    if (!m_loadHook->active()) {
        m_loadHook.reset();
        mpv_hook_add(m_h, H_OnLoad, "on_load", 0);
    }

    // Called on libmpv's threads: only posts, at most one drain pending at a time.
    mpv_set_wakeup_callback(m_h, [](void *self) {
        auto *engine = static_cast<MyMpvEngine_c *>(self);
        if (!engine->m_drainPosted.exchange(true))
            QMetaObject::invokeMethod(engine, [engine] { engine->drainEvents(); }, Qt::QueuedConnection);
    }, this);

    const QString volume = QString::number(volume01 * 100);
    mpv_set_property_string(m_h, "volume", volume.toUtf8().constData());
    // A media started early plays already: its chain is not rebuilt for values it has anyway.
    const double speed = m_pitchCorrection ? m_pitch : m_rate * m_pitch;
    if (early.entry < 0 || qAbs(speed - 1) > 1e-9)
        mpv_set_property_string(m_h, "speed", fmt8(speed).toUtf8().constData());
    if (early.entry < 0 || !audioFilters().isEmpty())
        mpv_set_property_string(m_h, "af", audioFilters().toUtf8().constData());
    if (early.entry >= 0)
        adoptEarly(early);
    // Events that came before the callback was set are waiting already.
    if (!m_drainPosted.exchange(true))
        QMetaObject::invokeMethod(this, [this] { drainEvents(); }, Qt::QueuedConnection);
    emit handleStarted();
    return true;
}

void MyMpvEngine_c::adoptEarly(const MyMpvEarlyLoad &early)
{
    // The early media becomes this engine's latest load; open() of the same address takes it
    // over as it plays. Later loads get their demuxer options from the "on_load" hook.
    mpv_set_property_string(m_h, "demuxer-lavf-o", kMyMpvLavfNetwork);
    ++m_openSerial;
    m_media = MyEngineMedia_c{QString::fromUtf8(early.address), {}, true, {}};
    m_earlyAddress = m_media.address;
    m_expectEntry = early.entry;
    m_active = m_lastStarted == early.entry;
    // Every line libmpv hands out from now on is the early media's.
    m_logFence.clear();
    m_logFencePassed = true;
    m_completedSent = false;
    m_errorSent = false;
    m_heardPos = -1;
    m_pausedSeekSec = -1;
    m_positionSec = -1;
    m_retried = false;
    m_heldFilters.clear();
    m_loadUserFilters = m_userFilters;
    m_chainRefusedInLoad = false;
    publishLoad();
    setBuffering();
}

MyMpvEngine_c::~MyMpvEngine_c() { dispose(); }

void MyMpvEngine_c::dispose()
{
    if (!m_h)
        return;
    mpv_set_wakeup_callback(m_h, nullptr, nullptr);
    m_loadHook.reset();
    myMpvReleaseHandle(m_h);   // at once, or when the last video render context lets go
    m_h = nullptr;
    // Requests still waiting never complete; their awaiting coroutines are abandoned.
    for (const auto &reply : std::as_const(m_pending))
        if (reply)
            reply->deleteLater();
    m_pending.clear();
}

QString MyMpvEngine_c::composeAudioFilters(const QString &userFilters, double rate, double pitch,
                                           bool pitchCorrection)
{
    // "speed" carries the pitch (resampling); scaletempo brings the tempo back to the rate.
    // Without pitch correction the rate also shifts the pitch, as on a tape.
    const double scale = pitchCorrection ? rate / pitch : 1.0 / pitch;
    QStringList parts;
    if (!userFilters.isEmpty())
        parts << userFilters;
    if (qAbs(scale - 1.0) > 1e-9)
        parts << QStringLiteral("scaletempo:scale=") + fmt8(scale);
    return parts.join(u',');
}

QString MyMpvEngine_c::propertyString(const QString &name)
{
    if (!ensureHandle())
        return {};
    char *value = mpv_get_property_string(m_h, name.toUtf8().constData());
    const QString out = value ? QString::fromUtf8(value) : QString();
    mpv_free(value);
    return out;
}

void MyMpvEngine_c::drainEvents()
{
    m_drainPosted.store(false);
    m_positionInDrain = false;
    m_polledInDrain = false;
    QPointer<MyMpvEngine_c> self(this);
    while (self && m_h) {
        mpv_event *event = mpv_wait_event(m_h, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(event);
    }
}

void MyMpvEngine_c::handleEvent(mpv_event *event)
{
    switch (event->event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handleProperty(event->reply_userdata, static_cast<mpv_event_property *>(event->data));
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *msg = static_cast<mpv_event_log_message *>(event->data);
        QString text = QString::fromUtf8(msg->text);
        while (text.endsWith(u'\n'))
            text.chop(1);
        handleLog(QString::fromUtf8(msg->prefix), QString::fromUtf8(msg->level), text);
        break;
    }
    case MPV_EVENT_HOOK: {
        const auto *hook = static_cast<mpv_event_hook *>(event->data);
        handleHook(event->reply_userdata, hook->id);
        break;
    }
    case MPV_EVENT_START_FILE: {
        const auto *start = static_cast<mpv_event_start_file *>(event->data);
        m_lastStarted = start->playlist_entry_id;
        if (m_expectEntry >= 0 && m_lastStarted == m_expectEntry)
            m_active = true;
        break;
    }
    case MPV_EVENT_SEEK:
        m_heardPos = -1;
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // libmpv reports the position when its playback loop wakes, which some outputs let
        // sleep for a buffer's length (46 ms); the first advance after a start is asked for.
        if (m_active) {
            m_firstPositionPolls = 0;
            m_firstPositionPoll.start();
        }
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event->reply_userdata == kEndDroppedReply) {
            // Only the latest question decides: it was asked after every chain set so far.
            if (--m_endChecks > 0 || event->error < 0 || m_endCheckSerial != m_openSerial)
                break;
            const auto *prop = static_cast<mpv_event_property *>(event->data);
            if (prop->format == MPV_FORMAT_NODE)
                replayDroppedEnd(nodeToVariant(static_cast<mpv_node *>(prop->data)).toMap());
            break;
        }
        if (event->reply_userdata == kEndReachedReply) {
            if (event->error >= 0)
                handleProperty(P_EofReached, static_cast<mpv_event_property *>(event->data));
            break;
        }
        if (event->reply_userdata == kAudioParamsReply) {
            m_audioParamsAsked = false;
            if (event->error >= 0 && !m_audioParamsKnown)
                handleProperty(P_AudioParams, static_cast<mpv_event_property *>(event->data));
            break;
        }
        // The answer counts only while no report of libmpv's own came in the same drain: one
        // position per drain, as libmpv itself sends.
        if (event->reply_userdata == kFirstPositionReply && event->error >= 0 && !m_positionInDrain
            && m_firstPositionPoll.isActive()) {
            handleProperty(P_TimePos, static_cast<mpv_event_property *>(event->data));
            m_polledInDrain = true;
        }
        break;
    case MPV_EVENT_FILE_LOADED:
        m_lastLoaded = m_lastStarted;
        if (m_expectEntry >= 0 && m_lastLoaded == m_expectEntry) {
            if (!m_heldFilters.isEmpty()) {
                // The retry without the user's filters loaded: they were what broke the load.
                mylog().severe(MyLogItem(QStringLiteral("af error"),
                                         QStringList{QStringLiteral("libmpv refused the audio filters; they are dropped"),
                                                     m_heldFilters}));
                m_heldFilters.clear();
            }
            if (m_chainRefusedInLoad && !m_userFilters.isEmpty())
                recoverAudioFilters(true);   // the file loaded without its audio track (a video)
        }
        setBuffering();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<mpv_event_end_file *>(event->data);
        if (!m_active || end->playlist_entry_id != m_expectEntry)
            break;   // an older load, or one we replaced ourselves
        if (end->reason == MPV_END_FILE_REASON_ERROR && m_lastLoaded != m_expectEntry
            && retryWithoutUserFilters(end->error))
            break;
        if (!m_heldFilters.isEmpty()) {
            // The retry failed as well: the filters were not the cause; the user keeps them.
            m_userFilters = m_heldFilters;
            m_heldFilters.clear();
            myDetach(applyAudioFilters(), QStringLiteral("af restore"), mylog());
        }
        if (end->reason == MPV_END_FILE_REASON_ERROR)
            raiseError(QString::fromUtf8(mpv_error_string(end->error)));
        else if (end->reason == MPV_END_FILE_REASON_EOF && !m_completedSent)
            // keep-open holds a media at its end; an end-of-file event means libmpv gave up on
            // it (no playable stream), which is a failure, not a completed song.
            raiseError(QStringLiteral("libmpv ended the media without playing it to its end"));
        break;
    }
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_COMMAND_REPLY: {
        const QPointer<MyMpvReply> reply = m_pending.take(event->reply_userdata);
        if (!reply)
            break;
        reply->error = event->error;
        if (event->event_id == MPV_EVENT_COMMAND_REPLY && event->error >= 0) {
            const auto *cmd = static_cast<mpv_event_command *>(event->data);
            const QVariantMap result = nodeToVariant(&cmd->result).toMap();
            reply->entryId = result.value(QStringLiteral("playlist_entry_id"), -1).toLongLong();
            if (reply->onEntry)
                reply->onEntry(reply->entryId);
        }
        emit reply->done();
        break;
    }
    default:
        break;
    }
}

void MyMpvEngine_c::handleProperty(quint64 id, mpv_event_property *prop)
{
    const bool has = prop->format != MPV_FORMAT_NONE;
    const auto flag = [prop] { return *static_cast<int *>(prop->data) != 0; };
    const auto number = [prop] { return *static_cast<double *>(prop->data); };
    const auto node = [prop, has] { return has ? nodeToVariant(static_cast<mpv_node *>(prop->data)) : QVariant(); };
    switch (PropId(id)) {
    case P_Pause:
        if (has)
            m_pauseAsked = false;
        if (has && !flag())
            m_audioParamsAskedAt = -1;   // playing: the parameters are asked for at once
        if (has && m_playing == flag()) {
            m_playing = !flag();
            emit playingChanged(m_playing);
        }
        break;
    case P_TimePos:
        if (has && m_active && qRound64(number() * 1000) > 0)
            m_firstPositionPoll.stop();
        // libmpv reports the audio parameters unavailable as a file ends and, when the next one
        // loads paused, does not report them again once it plays: asked for while it plays
        // without them (once a second at most, for a media that has no audio).
        if (has && !m_audioParamsKnown && !m_audioParamsAsked && m_h
            && (m_audioParamsAskedAt < 0 || number() >= m_audioParamsAskedAt + 1 || number() < m_audioParamsAskedAt)) {
            m_audioParamsAsked = true;
            m_audioParamsAskedAt = number();
            mpv_get_property_async(m_h, kAudioParamsReply, "audio-params", MPV_FORMAT_NODE);
        }
        if (has && m_active && !m_polledInDrain) {
            m_positionInDrain = true;
            if (number() < m_durationSec - 0.005) {
                m_heardPos = number();
                m_heardAtMs = QDateTime::currentMSecsSinceEpoch();
            }
            // Still paused, the song stands where it was sought; playing again, it stands there
            // until the sound queued from there is heard.
            double seconds = number();
            if (m_pausedSeekSec >= 0 && (!m_playing || seconds < m_pausedSeekSec))
                seconds = m_pausedSeekSec;
            else
                m_pausedSeekSec = -1;
            m_positionSec = seconds;
            emit positionChanged(qRound64(seconds * 1000));
        }
        break;
    case P_Duration:
        m_durationSec = has ? number() : 0;
        if (has && m_active)
            emit durationChanged(qRound64(number() * 1000));
        break;
    case P_Volume:
        if (has)
            emit volumeChanged(number() / 100);
        break;
    case P_PausedForCache:
        m_pausedForCache = has && flag();
        setBuffering();
        break;
    case P_DemuxerCacheTime:
        if (has && m_active)
            emit bufferedChanged(qRound64(number() * 1000));
        break;
    case P_AudioParams:
        m_audioParamsKnown = has;
        m_audioParamsAskedAt = -1;
        emit audioParamsChanged(node());
        break;
    case P_AudioBitrate:
        if (has)
            emit audioBitrateChanged(number());
        break;
    case P_AudioDevice: emit audioDeviceChanged(node()); break;
    case P_AudioDeviceList: emit audioDevicesChanged(node()); break;
    case P_TrackList: emit tracksChanged(node()); break;
    case P_EofReached:
        if (has && flag() && m_active && m_lastLoaded == m_expectEntry && !m_completedSent && !m_errorSent) {
            m_completedSent = true;
            if (m_earlyAddress.isEmpty())
                sendCompletedAfterDrain();
        }
        break;
    case P_Playlist:
    case P_Speed:          // the facade keeps the rate it set; "speed" carries the pitch here
    case P_CoreIdle:       // true while paused too, so it says nothing about buffering
    case P_VideoOutParams:
    case P_IdleActive:
    case P_SubText:
    case P_SecondarySubText:
        break;
    }
}

void MyMpvEngine_c::sendCompletedAfterDrain()
{
    // time-pos follows what the output has played until the decoder ends; the rest of the
    // file still sounds for (end - last heard) at the playback rate. Opening the next song
    // earlier would drop it.
    qint64 waitMs = 0;
    if (m_heardPos >= 0 && m_rate > 0) {
        const double left = (m_durationSec - m_heardPos) / m_rate * 1000;
        waitMs = std::clamp<qint64>(qRound64(left) - (QDateTime::currentMSecsSinceEpoch() - m_heardAtMs), 0, 1000);
        // The last position may have reached us late on a busy machine; a little silence
        // between two songs is better than a clipped end.
        if (waitMs > 0)
            waitMs += 100;
    }
    if (waitMs == 0) {
        emit completed();
        return;
    }
    QTimer::singleShot(waitMs, this, [this, serial = m_openSerial] {
        if (serial == m_openSerial && m_completedSent && !m_errorSent)
            emit completed();
    });
}

void MyMpvEngine_c::handleLog(const QString &prefix, const QString &level, const QString &text)
{
    // The fences are this engine's own lines, not libmpv's: they stay out of the console and
    // the log.
    if (prefix == QLatin1String("cplayer") && text.startsWith(QLatin1String(kLogFencePrefix))) {
        if (text == m_logFence)
            m_logFencePassed = true;
        return;
    }
    emit logMessage(prefix, level, text);
    if (level != QLatin1String("error"))
        return;
    if (text.contains(QLatin1String("Audio filter initialized failed"))) {
        // A chain this engine sets answers for itself; before the file has loaded, the load's
        // end (or its loading) decides; see the class.
        if (m_filterCommands > 0)
            return;
        if (m_expectEntry >= 0 && m_lastLoaded != m_expectEntry)
            m_chainRefusedInLoad = true;
        else
            recoverAudioFilters(true);
        return;
    }
    // An error line from before the latest load's fence is an earlier media's (see the class):
    // it is neither this load's failure nor may it use up this load's one report, which its own
    // end then could not make.
    if (!m_active || !m_logFencePassed)
        return;
    static const QStringList errorPrefixes{QStringLiteral("file"), QStringLiteral("vd"), QStringLiteral("ad"),
                                           QStringLiteral("cplayer"), QStringLiteral("stream")};
    if (errorPrefixes.contains(prefix) || (prefix == QLatin1String("ffmpeg") && text.startsWith(QLatin1String("tcp:"))))
        raiseError(text);
}

void MyMpvEngine_c::raiseError(const QString &text)
{
    // Only while a load of ours is under way or playing, once per load. An early media nobody
    // took over yet has no song to fail: open() then loads it anew and reports for itself.
    if (m_openSerial == 0 || m_errorSent)
        return;
    m_errorSent = true;
    if (m_earlyAddress.isEmpty())
        emit errorOccurred(text);
}

void MyMpvEngine_c::recoverAudioFilters(bool reselectTrack)
{
    if (m_userFilters.isEmpty())
        return;
    mylog().severe(MyLogItem(QStringLiteral("af error"),
                             QStringList{QStringLiteral("libmpv refused the audio filters; they are dropped"), m_userFilters}));
    m_userFilters.clear();
    myDetach([](MyMpvEngine_c *self, bool reselect) -> QCoro::Task<> {
        QPointer<MyMpvEngine_c> guard(self);
        co_await self->applyAudioFilters();
        if (guard && reselect)
            co_await self->setAsync(QStringLiteral("aid"), QStringLiteral("auto"));
    }(this, reselectTrack), QStringLiteral("af error"), mylog());
}

bool MyMpvEngine_c::retryWithoutUserFilters(int error)
{
    // A file that could not even be opened never reached the filters.
    if (m_retried || m_loadUserFilters.isEmpty() || error == MPV_ERROR_LOADING_FAILED)
        return false;
    m_retried = true;
    m_heldFilters = m_userFilters;
    m_userFilters.clear();
    mylog().warning(MyLogItem(QStringLiteral("af error"),
                              QStringList{QStringLiteral("the load failed with the audio filters; tried again without them"),
                                          m_heldFilters, QString::fromUtf8(mpv_error_string(error))}));
    myDetach([](MyMpvEngine_c *self, MyEngineMedia_c media, quint64 serial) -> QCoro::Task<> {
        QPointer<MyMpvEngine_c> guard(self);
        co_await self->applyAudioFilters();
        if (guard && serial == self->m_openSerial)
            co_await self->openLoad(std::move(media), true, false);
    }(this, m_media, m_openSerial), QStringLiteral("reload without af"), mylog());
    return true;
}

void MyMpvEngine_c::handleHook(quint64 id, quint64 hookId)
{
    if (!m_h)
        return;
    if (id == H_OnLoad)
        MyMpvLoadHook::answer(m_h, hookId, hookLoad());
    else
        mpv_hook_continue(m_h, hookId);
}

MyMpvLoadHook::Load MyMpvEngine_c::hookLoad() const
{
    MyMpvLoadHook::Load load;
    load.address = m_media.address;
    load.isLocal = m_media.isLocal;
    for (auto it = m_media.headers.cbegin(); it != m_media.headers.cend(); ++it)
        load.headers.insert(it.key(), it.value());
    load.play = m_playOnLoad;
    return load;
}

void MyMpvEngine_c::publishLoad()
{
    if (m_loadHook)
        m_loadHook->set(hookLoad());
}

void MyMpvEngine_c::setBuffering()
{
    const bool buffering = (m_openSerial > 0 && m_lastLoaded != m_expectEntry) || m_pausedForCache;
    if (buffering == m_bufferingSent)
        return;
    m_bufferingSent = buffering;
    emit bufferingChanged(buffering);
}

bool MyMpvEngine_c::isReadyPlay() const
{
    return m_h && m_expectEntry >= 0 && m_lastLoaded == m_expectEntry && !m_pausedForCache;
}

QCoro::Task<int> MyMpvEngine_c::setAsync(QString name, QString value)
{
    if (!co_await ensureHandleAsync())
        co_return MPV_ERROR_UNINITIALIZED;
    const quint64 id = ++m_nextReply;
    const QByteArray n = name.toUtf8();
    const QByteArray v = value.toUtf8();
    const char *data = v.constData();
    auto *reply = new MyMpvReply(this);
    m_pending.insert(id, reply);
    if (int rc = mpv_set_property_async(m_h, id, n.constData(), MPV_FORMAT_STRING, &data); rc < 0) {
        m_pending.remove(id);
        reply->deleteLater();
        co_return rc;
    }
    co_await qCoro(reply, &MyMpvReply::done);
    const int error = reply->error;
    reply->deleteLater();
    if (error < 0)
        mylog().warning(MyLogItem(QStringLiteral("set property failed"),
                                  QStringList{name, QString::fromUtf8(mpv_error_string(error))}));
    co_return error;
}

QCoro::Task<int> MyMpvEngine_c::commandAsync(QStringList args, qint64 *entryId, std::function<void(qint64)> onEntry)
{
    if (!co_await ensureHandleAsync())
        co_return MPV_ERROR_UNINITIALIZED;
    const quint64 id = ++m_nextReply;
    QList<QByteArray> bytes;
    for (const QString &a : args)
        bytes << a.toUtf8();
    QList<const char *> argv;
    for (const QByteArray &b : bytes)
        argv << b.constData();
    argv << nullptr;
    auto *reply = new MyMpvReply(this);
    reply->onEntry = std::move(onEntry);
    m_pending.insert(id, reply);
    if (int rc = mpv_command_async(m_h, id, argv.data()); rc < 0) {
        m_pending.remove(id);
        reply->deleteLater();
        co_return rc;
    }
    co_await qCoro(reply, &MyMpvReply::done);
    const int error = reply->error;
    if (entryId)
        *entryId = reply->entryId;
    reply->deleteLater();
    co_return error;
}

QCoro::Task<bool> MyMpvEngine_c::open(MyEngineMedia_c media)
{
    return openLoad(std::move(media), false, false);
}

QCoro::Task<bool> MyMpvEngine_c::openPlaying(MyEngineMedia_c media)
{
    return openLoad(std::move(media), false, true);
}

QCoro::Task<bool> MyMpvEngine_c::openLoad(MyEngineMedia_c media, bool retry, bool play)
{
    const quint64 serial = ++m_openSerial;
    QPointer<MyMpvEngine_c> self(this);
    if (!co_await ensureHandleAsync() || !self || serial != m_openSerial)
        co_return false;
    if (!retry && !m_earlyAddress.isEmpty()) {
        // The media started early: taken over as it plays, unless it failed or ended meanwhile.
        const bool takeOver = media.address == m_earlyAddress && media.externalAudio.isEmpty() && !m_errorSent
                              && !m_completedSent;
        m_earlyAddress.clear();
        if (takeOver) {
            m_media = media;
            publishLoad();
            co_return true;
        }
    }
    if (!retry) {
        m_retried = false;
        m_heldFilters.clear();
        // A retry starts as the load it repeats (the hook unpauses it again).
        m_playOnLoad = play;
    }
    m_chainRefusedInLoad = false;
    m_loadUserFilters = m_userFilters;
    m_media = media;
    m_expectEntry = -1;
    m_active = false;
    m_firstPositionPoll.stop();
    m_completedSent = false;
    m_errorSent = false;
    m_heardPos = -1;
    m_pausedSeekSec = -1;
    m_positionSec = -1;
    // A pause held back for a load: this one ends the current media itself.
    if (std::exchange(m_pauseHeld, false))
        m_pauseAsked = false;
    publishLoad();
    setBuffering();
    m_logFence = QLatin1String(kLogFencePrefix) + QString::number(serial);
    m_logFencePassed = false;
    const QByteArray fence = m_logFence.toUtf8();
    const char *const printFence[] = {"print-text", fence.constData(), nullptr};
    mpv_command_async(m_h, 0, const_cast<const char **>(printFence));
    // libmpv runs requests in the order they were made, so only the load's answer is waited
    // for: a media opened paused is paused and its external audio set before it starts.
    // "loadfile replace" ends the current file itself, dropping its sound; a separate "stop"
    // would also close the audio output, and opening it again costs the next song its first
    // fraction of a second. A media that starts by itself is not paused on its way: each change
    // of the pause waits for the sound server, out of it and into the next song. A retry of a
    // media already asked to play (started while it loaded) plays as well.
    if (retry ? !m_playing : !m_playOnLoad) {
        const char *const pause[] = {"set", "pause", "yes", nullptr};
        mpv_command_async(m_h, 0, const_cast<const char **>(pause));
    }
    const char *const clearAudioFiles[] = {"change-list", "audio-files", "clr", "", nullptr};
    mpv_command_async(m_h, 0, const_cast<const char **>(clearAudioFiles));
    if (!media.externalAudio.isEmpty()) {
        const QByteArray file = media.externalAudio.toUtf8();
        const char *const addAudioFile[] = {"change-list", "audio-files", "append", file.constData(), nullptr};
        mpv_command_async(m_h, 0, const_cast<const char **>(addAudioFile));
    }
    // The argument list is built outside the co_await expression (GCC 12 miscompiles braced
    // lists there).
    const QStringList load{QStringLiteral("loadfile"), media.address, QStringLiteral("replace")};
    // The load's entry is the expected one from libmpv's answer on, in the order of its events:
    // a load that fails at once has started and ended in the drain that brings the answer,
    // before this coroutine resumes.
    const std::function<void(qint64)> expect = [this, serial](qint64 entry) {
        if (serial != m_openSerial || entry < 0)
            return;
        m_expectEntry = entry;
        m_active = m_lastStarted == entry;
    };
    qint64 entry = -1;
    const int rc = co_await commandAsync(load, &entry, expect);
    if (!self || serial != m_openSerial)
        co_return false;
    if (rc < 0 || entry < 0) {
        mylog().warning(MyLogItem(QStringLiteral("loadfile failed"), QStringList{QString::fromUtf8(mpv_error_string(rc))}));
        setBuffering();
        co_return false;
    }
    setBuffering();
    co_return true;
}

QCoro::Task<> MyMpvEngine_c::play()
{
    // Playing is announced at once; libmpv's own report follows.
    m_pauseAsked = false;
    if (!m_playing && ensureHandle()) {
        m_playing = true;
        emit playingChanged(true);
    }
    // The load hook learns of each change of the pause before libmpv does (see MyMpvLoadHook).
    if (m_loadHook)
        m_loadHook->setPlay(true);
    // libmpv reports its end of file only along with a change of its idling: an end it reached
    // while paused (after a seek into the last fraction of a second, whose rest fits in the
    // output) is never reported, and a start there plays the rest, or nothing, and pauses again
    // without a word. So the end is asked for as the media starts; paused, the position stood
    // still, and the rest of the media sounds from now on.
    if (m_h && m_active && m_lastLoaded == m_expectEntry && !m_completedSent && !m_errorSent) {
        mpv_get_property_async(m_h, kEndReachedReply, "eof-reached", MPV_FORMAT_FLAG);
        if (m_heardPos >= 0)
            m_heardAtMs = QDateTime::currentMSecsSinceEpoch();
    }
    co_await setAsync(QStringLiteral("pause"), QStringLiteral("no"));
}

QCoro::Task<> MyMpvEngine_c::pause()
{
    // Paused as libmpv last reported (or a pause already on its way), and no start asked for
    // since: a song change stops the player twice on its way, and each answer waits its turn
    // behind the output's own work.
    // A load that starts by itself is paused even before libmpv reported its start.
    if ((!m_playing && !m_playOnLoad) || m_pauseAsked)
        co_return;
    m_playOnLoad = false;
    m_pauseAsked = true;
    if (m_loadHook)
        m_loadHook->setPlay(false);
    QPointer<MyMpvEngine_c> self(this);
    const int error = co_await setAsync(QStringLiteral("pause"), QStringLiteral("yes"));
    // libmpv reports a change of the pause only against what it reported before: a start
    // announced at once and taken back before libmpv reported it leaves no report at all. Paused
    // it is, unless a start was asked for since.
    if (self && error >= 0 && std::exchange(m_pauseAsked, false) && m_playing) {
        m_playing = false;
        emit playingChanged(false);
    }
}

QCoro::Task<> MyMpvEngine_c::stop() { co_await pause(); }

QCoro::Task<> MyMpvEngine_c::stopBeforeOpen()
{
    if ((!m_playing && !m_playOnLoad) || m_pauseAsked)
        co_return;
    m_playOnLoad = false;
    m_pauseAsked = true;
    m_pauseHeld = true;
    if (m_loadHook)
        m_loadHook->setPlay(false);
    // The pause goes out once this thread is done with what it does now, unless a load made
    // meanwhile has ended the media itself (see openLoad), or a start took it back.
    const quint64 serial = m_openSerial;
    QMetaObject::invokeMethod(this, [this, serial] {
        if (!std::exchange(m_pauseHeld, false) || serial != m_openSerial || !m_pauseAsked || !m_h)
            return;
        const char *const pause[] = {"set", "pause", "yes", nullptr};
        mpv_command_async(m_h, 0, const_cast<const char **>(pause));
    }, Qt::QueuedConnection);
    co_return;
}

QCoro::Task<> MyMpvEngine_c::seek(qint64 positionMs)
{
    m_pausedSeekSec = m_playing ? -1 : positionMs / 1000.0;
    const QStringList cmd{QStringLiteral("seek"), QString::number(positionMs / 1000.0, 'f', 4), QStringLiteral("absolute")};
    co_await commandAsync(cmd);
}

QCoro::Task<> MyMpvEngine_c::setVolume(double volume01)
{
    if (!m_h && !m_handleFailed) {
        m_initialVolume01 = volume01;   // applied when libmpv starts
        co_return;
    }
    co_await setAsync(QStringLiteral("volume"), QString::number(volume01 * 100));
}

QCoro::Task<> MyMpvEngine_c::setRatePitch(double rate, double pitch, bool pitchCorrection)
{
    m_rate = rate;
    m_pitch = pitch;
    m_pitchCorrection = pitchCorrection;
    if (!m_h && !m_handleFailed)
        co_return;   // applied when libmpv starts
    QPointer<MyMpvEngine_c> self(this);
    co_await setAsync(QStringLiteral("audio-pitch-correction"), QStringLiteral("no"));
    if (!self)
        co_return;
    co_await setAsync(QStringLiteral("speed"), fmt8(pitchCorrection ? pitch : rate * pitch));
    if (!self)
        co_return;
    co_await applyAudioFilters();
}

QCoro::Task<> MyMpvEngine_c::setUserAudioFilters(QString filters)
{
    m_userFilters = filters;
    m_heldFilters.clear();   // a new choice of the user's replaces one set aside for a retry
    if (!m_h && !m_handleFailed)
        co_return;   // applied when libmpv starts
    co_await applyAudioFilters();
}

QCoro::Task<> MyMpvEngine_c::applyAudioFilters()
{
    // The "af set" command builds the new chain for the playing file at once and, when libmpv
    // cannot build it, answers with an error and keeps the chain that plays; writing the "af"
    // property instead would drop the audio track and leave a gap until a recovery.
    const QStringList cmd{QStringLiteral("af"), QStringLiteral("set"), audioFilters()};
    QPointer<MyMpvEngine_c> self(this);
    ++m_filterCommands;
    const int rc = co_await commandAsync(cmd);
    if (!self)
        co_return;
    --m_filterCommands;
    if (rc < 0)
        recoverAudioFilters(false);
    else
        askWhetherEndDropped();
}

// libmpv 0.35 builds a new chain for "af set" and drops the sound and the end-of-file marker the
// old chain held; it resynchronises by itself only when much sound was dropped. Near the end of a
// file the decoder has already handed its end into the chain, so a chain set then (a speed change
// in the last fraction of a second) leaves the output dry at the last samples: the media plays on
// at its end, silent, and never reaches end-of-file, and nothing is logged. A marker can only have
// been dropped when the demuxer has handed every packet to the decoder (the demuxer at its end
// with no packet ahead); the media is then sought to where it plays, which decodes its last
// fraction again and ends it. A chain set further from the end is left as it is.
void MyMpvEngine_c::askWhetherEndDropped()
{
    if (!m_h || !m_active || m_lastLoaded != m_expectEntry || m_completedSent || m_errorSent)
        return;
    m_endCheckSerial = m_openSerial;
    ++m_endChecks;
    mpv_get_property_async(m_h, kEndDroppedReply, "demuxer-cache-state", MPV_FORMAT_NODE);
}

void MyMpvEngine_c::replayDroppedEnd(const QVariantMap &demuxerState)
{
    if (!m_h || !m_active || m_lastLoaded != m_expectEntry || m_completedSent || m_errorSent)
        return;
    if (!demuxerState.value(QStringLiteral("eof")).toBool()
        || demuxerState.value(QStringLiteral("fw-bytes"), -1).toLongLong() != 0)
        return;
    mylog().info(MyLogItem(QStringLiteral("af near the end"),
                           QStringList{QStringLiteral("the new audio filters may have dropped the end of the media; sought to where it plays"),
                                       QString::number(m_positionSec, 'f', 3)}));
    // Playing, libmpv's own position is where the sound is. Paused after a seek, libmpv counts
    // what it has queued as heard: its position lies at the end, and a seek there would end the
    // media while paused, which libmpv does not report (its end is only told with a change of
    // its idling). It goes to the position shown instead, which stays while paused.
    if (m_playing || m_positionSec < 0) {
        const char *const seek[] = {"seek", "0", "relative+exact", nullptr};
        mpv_command_async(m_h, 0, const_cast<const char **>(seek));
        return;
    }
    m_pausedSeekSec = m_positionSec;
    const QByteArray to = QByteArray::number(m_positionSec, 'f', 6);
    const char *const seek[] = {"seek", to.constData(), "absolute+exact", nullptr};
    mpv_command_async(m_h, 0, const_cast<const char **>(seek));
}

QCoro::Task<> MyMpvEngine_c::setProperty(QString name, QString value)
{
    // The filter chain and the tempo are composed here; writing them raw would drop a part.
    if (name == QLatin1String("af")) {
        co_await setUserAudioFilters(value);
    } else if (name == QLatin1String("audio-pitch-correction")) {
        co_await setRatePitch(m_rate, m_pitch, value == QLatin1String("yes"));
    } else if (name == QLatin1String("glsl-shaders")) {
        // The program writes shader lists joined by ";"; the text form of a path list would
        // split on ":" here, so the list is set item by item.
        if (!ensureHandle())
            co_return;
        const int rc = myMpvSetStringList(m_h, "glsl-shaders", value.split(u';', Qt::SkipEmptyParts));
        if (rc < 0)
            mylog().warning(MyLogItem(QStringLiteral("set property failed"),
                                      QStringList{name, QString::fromUtf8(mpv_error_string(rc))}));
    } else {
        co_await setAsync(name, value);
    }
}

void MyMpvEngine_c::watchAudioDevices()
{
    if (std::exchange(m_watchDevices, true) || !m_h)
        return;   // a handle made later observes it from its start
    mpv_observe_property(m_h, P_AudioDeviceList, "audio-device-list", MPV_FORMAT_NODE);
}

std::optional<int> MyMpvEngine_c::command(const QString &text)
{
    if (!ensureHandle())
        return std::nullopt;
    return mpv_command_string(m_h, text.toUtf8().constData());
}

#include "MyMpvEngine.moc"
