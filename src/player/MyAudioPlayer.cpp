#include "MyAudioPlayer.h"

#include "MyLogger.h"
#include "MyMpvEngine.h"
#include "MyQtMediaEngine.h"
#include "MyTask.h"

#include <QCoroSignal>

#include <charconv>
#include <cmath>

namespace {

std::unique_ptr<MyAudioEngine_i> makeEngine()
{
    if (MyAudioPlayer_c::audioUseLib == MyAudioBaseLib_e::BasicEngine)
        return std::make_unique<MyQtMediaEngine_c>(1.0, 1.0);
    return std::make_unique<MyMpvEngine_c>(1.0, 1.0);
}

} // namespace

const MyLogger &MyAudioPlayer_c::mylog()
{
    static const MyLogger logger(QStringLiteral("MyAudioPlayer_c"));
    return logger;
}

// The timer outlives the coroutine it resumes (deleteLater): the coroutine resumes inside the
// timer's emission, and a local QTimer freed there crashes under MALLOC_PERTURB_.
QCoro::Task<> MyAudioPlayer_c::sleepMs(qint64 ms)
{
    auto *timer = new QTimer();
    timer->setSingleShot(true);
    timer->start(int(ms));
    co_await qCoro(timer, &QTimer::timeout);
    timer->deleteLater();
}

QString MyAudioBaseLib_c::toName(MyAudioBaseLib_e v)
{
    return v == MyAudioBaseLib_e::BasicEngine ? QStringLiteral("BasicEngine") : QStringLiteral("Libmpv");
}

QString MyAudioBaseLib_c::toString(MyAudioBaseLib_e v) { return QStringLiteral("MyAudioBaseLib_e.") + toName(v); }

MyAudioBaseLib_e MyAudioBaseLib_c::fromStored(const QString *stored)
{
    return stored && *stored == QLatin1String("BasicEngine") ? MyAudioBaseLib_e::BasicEngine : MyAudioBaseLib_e::Libmpv;
}

void MyMKProperty_c::set(const QString &name, const QString &text)
{
    for (auto &f : filters) {
        if (f.first == name) {
            f.second = text;
            return;
        }
    }
    filters.append({name, text});
}

QString MyMKProperty_c::joined() const
{
    QStringList parts;
    for (const auto &f : filters)
        if (!f.second.isEmpty())
            parts << f.second;
    return parts.join(u',');
}

void MyAudioPlayer_c::preloadEngine()
{
    if (audioUseLib == MyAudioBaseLib_e::Libmpv)
        MyMpvEngine_c::preload();
}

void MyAudioPlayer_c::preloadEngineBeforeApp(const QString &firstFile, const std::function<void()> &beforeLoading)
{
    MyMpvEngine_c::preloadBeforeApp(firstFile.isEmpty() ? QString() : QUrl::fromLocalFile(firstFile).toString(),
                                    beforeLoading);
}

MyAudioPlayer_c::MyAudioPlayer_c(QObject *parent)
    : MyAudioPlayer_c(makeEngine(), parent)
{
}

MyAudioPlayer_c::MyAudioPlayer_c(std::unique_ptr<MyAudioEngine_i> engine, QObject *parent)
    : QObject(parent)
    , m_engine(std::move(engine))
{
    m_volumeUserLast = m_volume;
    m_positionTimer.setSingleShot(true);
    m_positionTimer.setInterval(1000);
    connect(&m_positionTimer, &QTimer::timeout, this, [this] {
        if (m_pendingPositionMs)
            writeSetting(kIdPosition, QString::number(*m_pendingPositionMs));
        m_pendingPositionMs.reset();
    });
    m_videoCtrl = MyVideoCtrl_c::create(m_engine.get(), this);
    connectEngine();
    myDetach(m_engine->setVolume(m_volume), QStringLiteral("setVolume"), mylog());
    myDetach(m_engine->setRatePitch(m_speed, m_pitch, m_pitchCorrection), QStringLiteral("setRatePitch"), mylog());
}

MyAudioPlayer_c::~MyAudioPlayer_c() { dispose(); }

void MyAudioPlayer_c::connectEngine()
{
    MyAudioEngine_i *e = m_engine.get();
    connect(e, &MyAudioEngine_i::playingChanged, this, &MyAudioPlayer_c::onEnginePlaying);
    connect(e, &MyAudioEngine_i::stopped, this, [this] { setState(MyAudioState_e::Stop); });
    connect(e, &MyAudioEngine_i::completed, this, [this] {
        setState(MyAudioState_e::Completed);
        _onPlayerCompleteDo();
    });
    connect(e, &MyAudioEngine_i::positionChanged, this, &MyAudioPlayer_c::onEnginePosition);
    connect(e, &MyAudioEngine_i::durationChanged, this, &MyAudioPlayer_c::setDurationMs);
    connect(e, &MyAudioEngine_i::bufferingChanged, this, &MyAudioPlayer_c::setIsLoading);
    connect(e, &MyAudioEngine_i::bufferedChanged, this, &MyAudioPlayer_c::onEngineBuffered);
    connect(e, &MyAudioEngine_i::volumeChanged, this, [this](double v) {
        if (v != m_volume) {
            m_volume = v;
            emit volumeChanged();
        }
    });
    connect(e, &MyAudioEngine_i::audioBitrateChanged, this, [this](double bps) {
        m_bitrate = bps;
        emit bitrateChanged();
        setQuality(MyAudioQuality_c::fromBitrateKbps(bps / 1024));
    });
    connect(e, &MyAudioEngine_i::audioParamsChanged, this, [this](const QVariant &v) {
        m_audioParams = v;
        emit audioParamsChanged();
    });
    connect(e, &MyAudioEngine_i::audioDeviceChanged, this, [this](const QVariant &v) {
        m_audioDevice = v;
        emit audioDeviceChanged();
    });
    connect(e, &MyAudioEngine_i::audioDevicesChanged, this, [this](const QVariant &v) {
        m_audioDevices = v;
        emit audioDevicesChanged();
    });
    connect(e, &MyAudioEngine_i::tracksChanged, this, [this](const QVariant &v) {
        m_tracks = v;
        emit tracksChanged();
    });
    connect(e, &MyAudioEngine_i::logMessage, this, &MyAudioPlayer_c::onEngineLog);
    connect(e, &MyAudioEngine_i::errorOccurred, this, [this](const QString &text) {
        mylog().severe(MyLogItem(QStringLiteral("播放事件监听出现错误"), QStringList{maskForLog(text)}));
        _onPlayError(env.currentSongId ? env.currentSongId() : QString());
    });
}

// --- engine events --------------------------------------------------------------------------

void MyAudioPlayer_c::onEnginePlaying(bool playing)
{
    if (playing) {
        setState(MyAudioState_e::Play);
        _onPlaying();
        return;
    }
    if (m_engine->reportsStop()) {
        setState(MyAudioState_e::Pause);
        return;
    }
    if (m_state != MyAudioState_e::Completed)
        setState(m_currentMs != 0 ? MyAudioState_e::Pause : MyAudioState_e::Stop);
}

void MyAudioPlayer_c::onEnginePosition(qint64 positionMs)
{
    if (positionMs != m_currentMs) {
        m_currentMs = positionMs;
        emit currentChanged();
    }
    const bool remember = env.rememberPosition && env.rememberPosition();
    // libmpv must not overwrite the saved position before it has been restored; the second
    // engine saves it in any case.
    const bool restored = audioUseLib == MyAudioBaseLib_e::BasicEngine
                          || (env.positionRestored && env.positionRestored());
    if (remember && restored) {
        m_pendingPositionMs = positionMs;
        if (!m_positionTimer.isActive())
            m_positionTimer.start();
    }
}

void MyAudioPlayer_c::onEngineBuffered(qint64 bufferedMs)
{
    if (m_mediaIsLocal) {
        setCacheLength(1);
        return;
    }
    if (m_durationMs <= 0) {
        setCacheLength(0);
        return;
    }
    const double r = double(bufferedMs) / double(m_durationMs);
    setCacheLength(r > 1 ? 1 : r > 0 ? r : 0);
}

void MyAudioPlayer_c::onEngineLog(const QString &prefix, const QString &level, const QString &text)
{
    // libmpv names the addresses it opens, signed queries and all.
    const QString masked = maskForLog(text);
    if (onPlayerLog)
        onPlayerLog(u'[' + level + QStringLiteral("] ") + masked);
    mylog().info(MyLogItem(QStringLiteral("PlayerLog ") + prefix, QStringList{level, masked}));
    if (level != QLatin1String("info"))
        return;
    static const QRegularExpression fpsPattern(QStringLiteral("Video --vid=[\\s\\S]*?(\\d+\\.\\d*)fps"));
    const QRegularExpressionMatch m = fpsPattern.match(text);
    if (!m.hasMatch())
        return;
    bool ok = false;
    const double fps = m.captured(1).toDouble(&ok);
    if (!ok)
        return;
    if (fps != m_fps) {
        m_fps = fps;
        emit fpsChanged();
    }
    setAvType(fps > 1 ? AVType::Video : AVType::OnlyAudio);
}

void MyAudioPlayer_c::_onPlaying()
{
    setIsLoading(false);
    estimateQuality();
    startCacheStore();
    if (onPlaying)
        onPlaying();
}

void MyAudioPlayer_c::estimateQuality()
{
    // Only a local file's size is the size of what plays: a network source may be resolved to
    // another quality than the one its record describes.
    if (m_quality != MyAudioQuality_e::Undefined || !audioSrc || !mySrcTypeIsLocal(audioSrc->info.type)
        || audioSrc->info.size <= 0)
        return;
    const qint64 durationMs = m_durationMs > 0 ? m_durationMs : audioSrc->info.duration;
    if (durationMs <= 0)
        return;
    const double kbps = double(audioSrc->info.size) * 8 / 1024 / (double(durationMs) / 1000);
    setQuality(MyAudioQuality_c::fromBitrateKbps(kbps));
    if (!m_bitrate) {
        m_bitrate = kbps * 1024;
        emit bitrateChanged();
    }
}

void MyAudioPlayer_c::_onPlayerCompleteDo()
{
    if (onPlayerComplete)
        onPlayerComplete();
}

// --- setters of observables -----------------------------------------------------------------

void MyAudioPlayer_c::setState(MyAudioState_e state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void MyAudioPlayer_c::setIsLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void MyAudioPlayer_c::setCacheLength(double fraction)
{
    if (fraction == m_cacheLength)
        return;
    m_cacheLength = fraction;
    emit cacheLengthChanged();
}

void MyAudioPlayer_c::setAvType(AVType type)
{
    if (type == m_avType)
        return;
    m_avType = type;
    emit avTypeChanged();
}

void MyAudioPlayer_c::setQuality(MyAudioQuality_e quality)
{
    if (quality == m_quality)
        return;
    m_quality = quality;
    emit qualityChanged();
}

void MyAudioPlayer_c::setDurationMs(qint64 ms)
{
    if (ms != m_durationMs) {
        m_durationMs = ms;
        emit durationChanged();
    }
    // A length limit that could not be checked at the first play event is checked now.
    if (m_state == MyAudioState_e::Play)
        startCacheStore();
}

QString MyAudioPlayer_c::realText(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    if (std::isfinite(v) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

void MyAudioPlayer_c::writeSetting(qint64 id, const QString &value)
{
    if (env.writeSetting)
        env.writeSetting(id, value);
}

// --- session and passthrough ----------------------------------------------------------------

QCoro::Task<> MyAudioPlayer_c::initDo()
{
    co_await setAudioSessionConfig();
}

QCoro::Task<> MyAudioPlayer_c::setMKPlayerProperty(QString name, QString value)
{
    if (audioUseLib == MyAudioBaseLib_e::BasicEngine)
        co_return;
    if (name == QLatin1String("audio-pitch-correction"))
        co_await setPitchCorrection(value == QLatin1String("yes"));
    else
        co_await m_engine->setProperty(name, value);
}

std::optional<int> MyAudioPlayer_c::setMKCommand(const QString &command)
{
    return m_engine->command(command);
}

QCoro::Task<> MyAudioPlayer_c::setMKProperty_af(bool force)
{
    const QString joined = audioFilters.joined();
    if (!joined.isEmpty() || force)
        co_await m_engine->setUserAudioFilters(joined);
}

QCoro::Task<> MyAudioPlayer_c::setAudioTrack(QString track)
{
    co_await setMKPlayerProperty(QStringLiteral("aid"), track);
}

void MyAudioPlayer_c::dispose()
{
    if (m_timerDoPlay)
        delete m_timerDoPlay.data();
    m_positionTimer.stop();
    ++m_fadeSerial;
    if (m_videoCtrl)
        m_videoCtrl->dispose();
    if (m_engine)
        m_engine->dispose();
}

// --- transport ------------------------------------------------------------------------------

QCoro::Task<> MyAudioPlayer_c::startEarly(MyEngineMedia_c media, double volume01, bool fadeIn)
{
    m_volumeUserLast = std::clamp(volume01, 0.0, 1.0);
    startAsked();
    // As resume() starts a song: the fade's first step goes out with the engine's start.
    const auto start = [this, media]() -> QCoro::Task<> {
        if (m_engine->startEarly(media)) {
            m_earlyAddress = media.address;
            m_mediaIsLocal = true;
        }
        co_return;
    };
    if (fadeIn) {
        co_await animatedVolumeChange(m_volumeUserLast, m_volumeUserLast, 0, start);
    } else {
        QPointer<MyAudioPlayer_c> self(this);
        co_await setVolume(m_volumeUserLast, false);
        if (self)
            co_await start();
    }
}

void MyAudioPlayer_c::endEarlyStart()
{
    if (m_earlyAddress.isEmpty())
        return;
    m_earlyAddress.clear();
    myDetach(stop(false), QStringLiteral("stop the early media"), mylog());
}

QCoro::Task<bool> MyAudioPlayer_c::openMedia(MyEngineMedia_c media)
{
    const bool start = std::exchange(m_startWhenOpened, false) && !m_heldSinceStartAsked;
    m_mediaFailed = false;
    if (!m_earlyAddress.isEmpty()) {
        const bool takeOver = media.address == m_earlyAddress;
        m_earlyAddress.clear();
        if (takeOver) {
            // It plays: its position, length and fade stay as they are.
            m_earlyTakenOver = true;
            co_return co_await m_engine->open(std::move(media));
        }
    }
    m_mediaIsLocal = media.isLocal;
    // The views hear of the new position and length once the engine has the load: they take a
    // while, which the engine spends loading.
    const bool positionReset = std::exchange(m_currentMs, 0) != 0;
    const auto tellReset = [this, positionReset] {
        if (positionReset)
            emit currentChanged();
        setDurationMs(0);
    };
    if (!start) {
        QCoro::Task<bool> opening = m_engine->open(std::move(media));
        tellReset();
        co_return co_await std::move(opening);
    }
    // Starts as it loads. With a fade, the volume of its first step goes out right before the
    // load (the engine takes requests in order), which ends the previous media right behind it.
    // The fade counts as under way: a pause or stop before doPlay's resume goes on from this
    // volume.
    cancelFade();
    QPointer<MyAudioPlayer_c> self(this);
    if (startFades()) {
        m_fading = true;
        m_fadeRises = true;
        m_fadeEnd = m_volumeUserLast;
        m_fadeStepAtOpen = true;
        QCoro::Task<> volumeSet = setVolume(m_volumeUserLast / 5, false);
        QCoro::Task<bool> opening = m_engine->openPlaying(std::move(media));
        tellReset();
        const bool opened = co_await std::move(opening);
        co_await std::move(volumeSet);
        co_return self && opened;
    }
    QCoro::Task<bool> opening = m_engine->openPlaying(std::move(media));
    tellReset();
    co_return co_await std::move(opening);
}

bool MyAudioPlayer_c::startFades() const
{
    const MyVolumeFadeType_e fade = env.volumeFadeType ? env.volumeFadeType() : MyVolumeFadeType_e::Awaly;
    return fade == MyVolumeFadeType_e::Awaly || fade == MyVolumeFadeType_e::OnlySwitchSong;
}

bool MyAudioPlayer_c::isReadyPlay() const { return m_engine->isReadyPlay(); }

void MyAudioPlayer_c::doPlay()
{
    if (m_mediaFailed) {
        removeTimerDoPlay();
        return;
    }
    if (m_heldSinceStartAsked) {
        removeTimerDoPlay();
        if (m_state == MyAudioState_e::Play)
            myDetach(pause(false), QStringLiteral("hold the started media"), mylog());
        return;
    }
    auto *timer = new QTimer(this);
    timer->setInterval(200);
    if (m_timerDoPlay)
        delete m_timerDoPlay.data();
    m_timerDoPlay = timer;
    setIsLoading(true);
    const auto tick = [this, timer] {
        if (!timer->isActive() || !isReadyPlay())
            return;
        // Only the first ready tick starts the media; the poll ends once it has resumed.
        timer->stop();
        const bool doAnimiated = startFades();
        myDetach([](MyAudioPlayer_c *self, QPointer<QTimer> poll, bool fadeIn) -> QCoro::Task<> {
            QPointer<MyAudioPlayer_c> guard(self);
            co_await self->resume(fadeIn);
            if (guard && poll && self->m_timerDoPlay == poll)
                self->removeTimerDoPlay();
        }(this, timer, doAnimiated), QStringLiteral("doPlay"), mylog());
    };
    connect(timer, &QTimer::timeout, this, tick);
    // The engine's end of buffering is a tick too, so a ready media starts without waiting for
    // the next poll; the poll stays as the fallback.
    connect(m_engine.get(), &MyAudioEngine_i::bufferingChanged, timer, [tick](bool buffering) {
        if (!buffering)
            tick();
    });
    timer->start();
    QTimer::singleShot(0, timer, tick);
}

void MyAudioPlayer_c::removeTimerDoPlay()
{
    if (m_timerDoPlay) {
        m_timerDoPlay->stop();
        m_timerDoPlay->deleteLater();
        m_timerDoPlay = nullptr;
    }
    setIsLoading(false);
}

bool MyAudioPlayer_c::fadeRule(std::optional<bool> doAnimiated) const
{
    if (doAnimiated)
        return *doAnimiated;
    const MyVolumeFadeType_e fade = env.volumeFadeType ? env.volumeFadeType() : MyVolumeFadeType_e::Awaly;
    return fade == MyVolumeFadeType_e::Awaly || fade == MyVolumeFadeType_e::OnlyPlayPause;
}

bool MyAudioPlayer_c::cancelFade()
{
    ++m_fadeSerial;
    const bool was = m_fading;
    m_fading = false;
    return was;
}

QCoro::Task<> MyAudioPlayer_c::enginePlayStep()
{
    const MyAudioGainSendBehavior_e gain = env.audioGainSendBehavior ? env.audioGainSendBehavior()
                                                                     : MyAudioGainSendBehavior_e::SendAndCheck;
    QPointer<MyAudioPlayer_c> self(this);
    // A pause or stop asked for meanwhile is the listener's last word: the start gives way.
    const quint64 serial = m_transportSerial;
    if (gain == MyAudioGainSendBehavior_e::SendAndCheck) {
        if (!co_await setAudioSessionActive() || !self || serial != m_transportSerial)
            co_return;
    }
    co_await m_engine->play();
    // A cancelled fade-out may have shown Pause while the engine never paused.
    if (self && serial == m_transportSerial && m_state != MyAudioState_e::Play)
        onEnginePlaying(true);
}

QCoro::Task<> MyAudioPlayer_c::enginePauseStep() { co_await m_engine->pause(); }

QCoro::Task<> MyAudioPlayer_c::engineStopStep(bool sourceFollows)
{
    if (sourceFollows)
        co_await m_engine->stopBeforeOpen();
    else
        co_await m_engine->stop();
}

QCoro::Task<> MyAudioPlayer_c::resume(std::optional<bool> doAnimiated)
{
    // A fade under way (a fade-out the user takes back, a fade-in asked for again) goes on from
    // where the volume is; only a silent engine fades in from nothing.
    m_heldSinceStartAsked = false;
    ++m_transportSerial;
    const bool wasFading = cancelFade();
    const bool takenOver = std::exchange(m_earlyTakenOver, false);
    const bool stepAtOpen = std::exchange(m_fadeStepAtOpen, false);
    if (!fadeRule(doAnimiated)) {
        QPointer<MyAudioPlayer_c> self(this);
        if (wasFading)
            co_await setVolume(m_volumeUserLast, false);
        if (self)
            co_await enginePlayStep();
        co_return;
    }
    // A media opened at the fade's first step: the fade from zero sets that same volume first.
    const double from = !stepAtOpen && (wasFading || takenOver || m_state == MyAudioState_e::Play) ? m_volume : 0;
    co_await animatedVolumeChange(m_volumeUserLast, m_volumeUserLast, from, [this] { return enginePlayStep(); });
}

QCoro::Task<> MyAudioPlayer_c::pause(std::optional<bool> doAnimiated)
{
    if (onPause)
        onPause();
    m_heldSinceStartAsked = true;
    ++m_transportSerial;
    removeTimerDoPlay();
    const bool wasFading = cancelFade();
    m_fadeStepAtOpen = false;
    if (!fadeRule(doAnimiated)) {
        QPointer<MyAudioPlayer_c> self(this);
        if (wasFading)
            co_await setVolume(m_volumeUserLast, false);
        if (self)
            co_await enginePauseStep();
        co_return;
    }
    setState(MyAudioState_e::Pause);
    const double from = wasFading ? m_volume : m_volumeUserLast;
    co_await animatedVolumeChange(0, m_volumeUserLast, from, {}, [this] { return enginePauseStep(); });
}

QCoro::Task<> MyAudioPlayer_c::stop(std::optional<bool> doAnimiated)
{
    m_heldSinceStartAsked = true;
    ++m_transportSerial;
    co_await stopAs(doAnimiated, false);
}

QCoro::Task<> MyAudioPlayer_c::stopForNewSource() { co_await stopAs(false, true); }

QCoro::Task<> MyAudioPlayer_c::stopAs(std::optional<bool> doAnimiated, bool sourceFollows)
{
    removeTimerDoPlay();
    if (!m_earlyAddress.isEmpty())
        co_return;   // the play queue's open takes the early media over (see startEarly)
    const bool wasFading = cancelFade();
    m_fadeStepAtOpen = false;
    if (!fadeRule(doAnimiated)) {
        if (!wasFading) {
            co_await engineStopStep(sourceFollows);
            co_return;
        }
        // The engine takes requests in order: the stop goes out right behind the volume, so a
        // load the caller sends next comes after both.
        QCoro::Task<> volumeSet = setVolume(m_volumeUserLast, false);
        co_await engineStopStep(sourceFollows);
        co_await std::move(volumeSet);
        co_return;
    }
    const double from = wasFading ? m_volume : m_volumeUserLast;
    co_await animatedVolumeChange(0, m_volumeUserLast, from, {}, [this] { return engineStopStep(); });
}

QCoro::Task<> MyAudioPlayer_c::playOrPause(std::optional<bool> doAnimiated)
{
    if (m_state == MyAudioState_e::Play)
        co_await pause(doAnimiated);
    else
        co_await resume(doAnimiated);
}

QCoro::Task<> MyAudioPlayer_c::animatedVolumeChange(double to, double end, double from,
                                                    std::function<QCoro::Task<>()> onBeforeDown,
                                                    std::function<QCoro::Task<>()> onAfterDown)
{
    cancelFade();
    const quint64 serial = m_fadeSerial;
    m_fading = true;
    m_fadeRises = to > from;
    m_fadeEnd = end;
    QPointer<MyAudioPlayer_c> self(this);
    const auto alive = [&] { return self && m_fadeSerial == serial; };

    // The volume acts on the sound before the output's buffer, so what the engine plays first
    // is what the volume was when it started. A fade into sound therefore makes its first step
    // together with the engine's start (the first sample already rises), and a fade into
    // silence hands its last step to the engine's pause or stop (a silent step would be the
    // first thing heard when playback resumes).
    const double step = (to - from) / 5;
    const auto fits = [&](double next) { return (step > 0 && next <= 1) || (step < 0 && next >= 0); };
    int steps = 0;
    double level = from;
    if (onBeforeDown && fits(from + step)) {
        level = from + step;
        steps = 1;
    }
    if (onBeforeDown) {
        // The engine takes requests in order: the start goes out right behind the volume,
        // without a round trip between them.
        QCoro::Task<> volumeSet = setVolume(level, false);
        co_await onBeforeDown();
        co_await std::move(volumeSet);
        if (!alive())
            co_return;
    } else {
        co_await setVolume(level, false);
        if (!alive())
            co_return;
    }
    const int lastStep = onAfterDown && step < 0 ? 4 : 5;
    while (steps < lastStep) {
        co_await sleepMs(100);
        if (!alive())
            co_return;
        const double next = m_volume + step;
        if (!fits(next))
            break;
        co_await setVolume(next, false);
        if (!alive())
            co_return;
        ++steps;
    }
    if (onAfterDown) {
        if (lastStep < 5) {
            co_await sleepMs(100);
            if (!alive())
                co_return;
        }
        co_await onAfterDown();
        if (!alive())
            co_return;
    }
    // The listener may have set a volume of their own meanwhile (see setVolume).
    co_await setVolume(m_fadeEnd, false);
    if (alive())
        m_fading = false;
}

QCoro::Task<> MyAudioPlayer_c::setVolume(double volume01, bool doFlushVolumeUserLast)
{
    const double v = std::clamp(volume01, 0.0, 1.0);
    if (doFlushVolumeUserLast) {
        // The listener's volume holds at once: a fade or resume that begins while the engine
        // takes it already goes to it, and a fade under way ends on it. A fade-in stops here (its
        // next steps would pass it); a fade-out goes on falling from it to its pause or stop, and
        // comes back to it.
        m_volumeUserLast = v;
        if (m_fading) {
            m_fadeEnd = v;
            if (m_fadeRises)
                cancelFade();
        }
    }
    QPointer<MyAudioPlayer_c> self(this);
    co_await m_engine->setVolume(v);
    if (!self)
        co_return;
    if (v != m_volume) {
        m_volume = v;
        emit volumeChanged();
    }
    if (doFlushVolumeUserLast)
        writeSetting(kIdVolume, realText(v));
}

double MyAudioPlayer_c::listenerVolume() const { return m_fading ? m_volumeUserLast : m_volume; }

QCoro::Task<> MyAudioPlayer_c::shiftVolume(double delta, bool doFlushVolumeUserLast)
{
    co_await setVolume(listenerVolume() + delta, doFlushVolumeUserLast);
}

QCoro::Task<> MyAudioPlayer_c::muteVolume()
{
    if (listenerVolume() == 0)
        co_return;
    // Remembered in its own row too, so a restart while muted can still unmute.
    setVolumeBeforeMute(listenerVolume());
    writeSetting(kIdVolumeBeforeMute, realText(m_volumeBeforeMute));
    co_await setVolume(0);
}

QCoro::Task<> MyAudioPlayer_c::resumeVolume()
{
    if (listenerVolume() != 0)
        co_return;
    co_await setVolume(m_volumeBeforeMute);
}

void MyAudioPlayer_c::setVolumeBeforeMute(double volume01)
{
    m_volumeBeforeMute = std::clamp(volume01, 0.0, 1.0);
}

QCoro::Task<> MyAudioPlayer_c::setCurrent(qint64 positionMs, bool checkEnd, bool isMust)
{
    if (!isMust && m_state != MyAudioState_e::Play && m_state != MyAudioState_e::Pause)
        co_return;
    qint64 pos = positionMs;
    if (pos < 0)
        pos = 0;
    else if (checkEnd && m_durationMs - pos < 5000)
        pos = std::max<qint64>(m_durationMs - 5000, 0);
    QPointer<MyAudioPlayer_c> self(this);
    co_await m_engine->seek(pos);
    if (self)
        emit seeked(pos);
}

QCoro::Task<> MyAudioPlayer_c::setCurrentPercent(double fraction, bool checkEnd)
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    co_await setCurrent(qint64(f * double(m_durationMs)), checkEnd);
}

QCoro::Task<> MyAudioPlayer_c::shiftCurrent(qint64 deltaMs, bool checkEnd)
{
    co_await setCurrent(m_currentMs + deltaMs, checkEnd);
}

QCoro::Task<> MyAudioPlayer_c::setSpeed(double speed)
{
    const double v = speedInRange(speed);
    if (v != m_speed) {
        m_speed = v;
        emit speedChanged();
    }
    writeSetting(kIdSpeed, realText(v));
    co_await m_engine->setRatePitch(m_speed, m_pitch, m_pitchCorrection);
}

QCoro::Task<> MyAudioPlayer_c::shiftSpeed(double delta) { co_await setSpeed(m_speed + delta); }

QCoro::Task<> MyAudioPlayer_c::setPitch(double pitch)
{
    const double v = pitchInRange(pitch);
    if (v != m_pitch) {
        m_pitch = v;
        emit pitchChanged();
    }
    QPointer<MyAudioPlayer_c> self(this);
    co_await m_engine->setRatePitch(m_speed, m_pitch, m_pitchCorrection);
    if (self)
        writeSetting(kIdPitch, realText(v));
}

QCoro::Task<> MyAudioPlayer_c::setPitchCorrection(bool on)
{
    m_pitchCorrection = on;
    co_await m_engine->setRatePitch(m_speed, m_pitch, m_pitchCorrection);
}

void MyAudioPlayer_c::takeEarlySettings(double speed, double pitch, bool pitchCorrection, const QString &equalizer)
{
    m_speed = speedInRange(speed);
    m_pitch = pitchInRange(pitch);
    m_pitchCorrection = pitchCorrection;
    audioFilters.set(QStringLiteral("equalizer"), equalizer);
    emit speedChanged();
    emit pitchChanged();
    // Before the engine has its handle these are only kept; it starts with them.
    myDetach(m_engine->setRatePitch(m_speed, m_pitch, m_pitchCorrection), QStringLiteral("setRatePitch"), mylog());
    myDetach(m_engine->setUserAudioFilters(audioFilters.joined()), QStringLiteral("setUserAudioFilters"), mylog());
}

void MyAudioPlayer_c::playOrPauseClick() { myDetach(playOrPause(), QStringLiteral("playOrPause"), mylog()); }

void MyAudioPlayer_c::setVolumeClick(double volume01) { myDetach(setVolume(volume01), QStringLiteral("setVolume"), mylog()); }

void MyAudioPlayer_c::setCurrentPercentClick(double fraction)
{
    myDetach(setCurrentPercent(fraction, false), QStringLiteral("setCurrentPercent"), mylog());
}
