/*
 * Plays one media at a time through a QMediaPlayer and turns the player's signals into the
 * engine's own. The constructor connects the two; after that the transport methods only pass
 * requests on, and their outcome arrives through the signals. open() rearms the flags that limit
 * completion and error to one report per media. After dispose() the player is null, and methods
 * that need it do nothing.
 */
#include "MyQtMediaEngine.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

MyQtMediaEngine_c::MyQtMediaEngine_c(double volume01, double rate, QObject *parent)
    : MyAudioEngine_i(parent)
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(QMediaDevices::defaultAudioOutput(), this))
{
    // Output, volume and rate are set before the connections below, so these starting values emit
    // no engine signals.
    m_player->setAudioOutput(m_output);
    m_output->setVolume(float(volume01));
    m_player->setPlaybackRate(rate);

    connect(m_player, &QMediaPlayer::durationChanged, this, &MyQtMediaEngine_c::durationChanged);
    connect(m_player, &QMediaPlayer::positionChanged, this, &MyQtMediaEngine_c::positionChanged);
    // The volume is held as a float: 0.3 is reported as about 0.30000001.
    connect(m_output, &QAudioOutput::volumeChanged, this, [this](float v) { emit volumeChanged(v); });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        switch (state) {
        case QMediaPlayer::PlayingState: emit playingChanged(true); break;
        case QMediaPlayer::PausedState: emit playingChanged(false); break;
        case QMediaPlayer::StoppedState:
            // The end of a media is reported as completed, not as a stop.
            if (m_player->mediaStatus() != QMediaPlayer::EndOfMedia)
                emit stopped();
            break;
        }
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia && !m_completedSent) {
            m_completedSent = true;
            emit completed();
        } else if (status == QMediaPlayer::InvalidMedia && !m_errorSent) {
            m_errorSent = true;
            emit errorOccurred(m_player->errorString());
        }
    });
    // A failed media can show up both here and as InvalidMedia above; whichever comes first sets
    // m_errorSent and silences the other.
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        if (!m_errorSent) {
            m_errorSent = true;
            emit errorOccurred(text);
        }
    });
}

MyQtMediaEngine_c::~MyQtMediaEngine_c() { dispose(); }

void MyQtMediaEngine_c::dispose()
{
    // The destructor calls this again after an explicit dispose(), so a second call must do
    // nothing.
    if (!m_player)
        return;
    m_player->stop();
    delete m_player;
    m_player = nullptr;
}

QCoro::Task<bool> MyQtMediaEngine_c::open(MyEngineMedia_c media)
{
    if (!m_player)
        co_return false;
    // Cleared before setSource(), which may already report the new media as invalid.
    m_completedSent = false;
    m_errorSent = false;
    m_player->stop();
    m_player->setSource(QUrl(media.address));
    // True means only that the source was handed over; a load failure follows as errorOccurred.
    co_return true;
}

QCoro::Task<> MyQtMediaEngine_c::play()
{
    if (m_player)
        m_player->play();
    co_return;
}

QCoro::Task<> MyQtMediaEngine_c::pause()
{
    if (m_player)
        m_player->pause();
    co_return;
}

QCoro::Task<> MyQtMediaEngine_c::stop()
{
    if (m_player)
        m_player->stop();
    co_return;
}

QCoro::Task<> MyQtMediaEngine_c::seek(qint64 positionMs)
{
    if (m_player)
        m_player->setPosition(positionMs);
    co_return;
}

QCoro::Task<> MyQtMediaEngine_c::setVolume(double volume01)
{
    // Needs no null check: dispose() deletes only the player, and the output lives as long as this
    // object.
    m_output->setVolume(float(volume01));
    co_return;
}

QCoro::Task<> MyQtMediaEngine_c::setRatePitch(double rate, double pitch, bool pitchCorrection)
{
    // No pitch control: only the rate reaches the player.
    Q_UNUSED(pitch);
    Q_UNUSED(pitchCorrection);
    if (m_player)
        m_player->setPlaybackRate(rate);
    co_return;
}

// False until the player knows a duration above 0.
bool MyQtMediaEngine_c::isReadyPlay() const { return m_player && m_player->duration() > 0; }
