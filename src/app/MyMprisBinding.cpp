/*
 * Translates between the player and queue on one side and the MPRIS service on the other. Free
 * functions hold the pure rules for status, modes, cover and track; the binding calls them from
 * its follow methods, which read the present state afresh and push it to the service, so a
 * repeated or late signal does no harm. Client requests travel the other way, to the player or
 * through the queue's mode steps. Falls from Playing pass through a settle timer, steered by two
 * flags that record what the user asked for.
 */
#include "MyMprisBinding.h"

#include "MyAudioPlayer.h"
#include "MySrcFileOps_c.h"
#include "MyTask.h"

#include <QFileInfo>
#include <QUrl>

// The order of the tests decides. Real playing beats a remembered stop, and a remembered stop
// beats the bridge between songs, so a Stop pressed during a song change is not hidden as Playing.
// With Stop, changing true, told Playing and no user stop the answer is Playing; once changing is
// false it is Paused if a song is held, else Stopped.
MyMprisStatus_e myMprisStatus(MyAudioState_e state, bool changing, bool userStopped, MyMprisStatus_e told, bool held)
{
    if (state == MyAudioState_e::Play)
        return MyMprisStatus_e::Playing;
    if (userStopped)
        return MyMprisStatus_e::Stopped;
    if (changing && told == MyMprisStatus_e::Playing)
        return MyMprisStatus_e::Playing;
    if (state == MyAudioState_e::Pause || (state == MyAudioState_e::Stop && held))
        return MyMprisStatus_e::Paused;
    return MyMprisStatus_e::Stopped;
}

QString myMprisLoopStatus(MyPlayModel_e mode)
{
    return mode == MyPlayModel_e::Only ? QStringLiteral("Track") : QStringLiteral("Playlist");
}

bool myMprisShuffle(MyPlayModel_e mode) { return mode == MyPlayModel_e::Rand; }

// Any text but "Track" leaves Rand as it is and turns Only into Order, so asking for the playlist
// loop does not switch shuffle off.
MyPlayModel_e myModeForLoopStatus(const QString &status, MyPlayModel_e now)
{
    if (status == QLatin1String("Track"))
        return MyPlayModel_e::Only;
    // The playlist loops in Order and in Rand alike.
    return now == MyPlayModel_e::Rand ? MyPlayModel_e::Rand : MyPlayModel_e::Order;
}

// Switching shuffle off changes Rand alone: Only stays Only, so the single-track loop survives.
MyPlayModel_e myModeForShuffle(bool on, MyPlayModel_e now)
{
    if (on)
        return MyPlayModel_e::Rand;
    return now == MyPlayModel_e::Rand ? MyPlayModel_e::Order : now;
}

QString myMprisArtUrl(const MySrc_c<MySrcInfo_c> &icon, const QString &cacheBase)
{
    if (icon.src.isEmpty())
        return {};
    QString path;
    switch (icon.info.type) {
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache: path = icon.src; break;
    case MySrcType_e::LocalCacheId:
        // Without a cache base the path stays empty, and the check at the end then gives no
        // address.
        if (!cacheBase.isEmpty())
            path = MySrcFileOps_c::cGetTempFilePath(icon.src, cacheBase);
        break;
    case MySrcType_e::UrlLink: {
        // Other kinds of links go to hosts that want the program's headers.
        const QUrl url(icon.src, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()
            && url.userInfo().isEmpty() && !url.hasQuery())
            return url.toString(QUrl::FullyEncoded);
        return {};
    }
    default: return {};
    }
    // The disk is asked on each call, so a picture that has gone, or a path that is a folder,
    // yields an empty address.
    const QFileInfo file(path);
    return !path.isEmpty() && file.isFile() ? QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)
                                            : QString();
}

MyMprisTrack_c myMprisTrack(const SongEntity_c &song, quint64 trackNo, qint64 durationMs, const QString &cacheBase)
{
    MyMprisTrack_c track;
    track.trackId = QStringLiteral("/org/tesselo/track/%1").arg(trackNo);
    track.title = song.name;
    if (!song.artist.isEmpty())
        track.artists = QStringList{song.artist};
    track.album = song.info.album;
    // MPRIS counts in microseconds: 2500 ms becomes 2500000, and a negative duration becomes 0.
    track.lengthUs = std::max<qint64>(durationMs, 0) * 1000;
    track.artUrl = myMprisArtUrl(song.icon, cacheBase);
    return track;
}

MyMprisBinding::MyMprisBinding(MyAudioPlayer_c *player, PlaylistStore *queue, MyMprisService *mpris, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_queue(queue)
    , m_mpris(mpris)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &MyMprisBinding::follow);

    // The flag is cleared once playing is seen; left set, the next pause would be told as Stopped.
    connect(player, &MyAudioPlayer_c::stateChanged, this, [this] {
        if (m_player && m_player->state() == MyAudioState_e::Play)
            m_userStopped = false;   // playing again after the user's stop
        follow();
    });
    connect(player, &MyAudioPlayer_c::isLoadingChanged, this, &MyMprisBinding::follow);
    connect(player, &MyAudioPlayer_c::playErrorHandled, this, &MyMprisBinding::follow);
    // The signal comes for both ends of a change, and the flags are dropped only while one is
    // under way. A leftover m_userAsked would let the gap between songs skip the settle time.
    connect(queue, &PlaylistStore::changingSongChanged, this, [this] {
        if (m_queue && m_queue->isChangingSong()) {
            m_userStopped = false;   // a new song is no longer the stopped one
            m_userAsked = false;
        }
        follow();
        // A media that played before the queue took it over has its length already: no later
        // report of it comes once the change is over.
        followTrack();
    });
    // The user's volume is set right after the player announces the engine's new volume: read it
    // once that step is done.
    connect(player, &MyAudioPlayer_c::volumeChanged, this, &MyMprisBinding::followVolume, Qt::QueuedConnection);
    connect(mpris, &MyMprisService::volumeRequested, player, &MyAudioPlayer_c::setVolumeClick);

    connect(queue, &MyStore::updated, this, &MyMprisBinding::followMode);
    connect(mpris, &MyMprisService::loopStatusRequested, this, [this](const QString &status) {
        if (m_queue)
            setMode(myModeForLoopStatus(status, m_queue->playModel()));
    });
    connect(mpris, &MyMprisService::shuffleRequested, this, [this](bool on) {
        if (m_queue)
            setMode(myModeForShuffle(on, m_queue->playModel()));
    });
    // The service keeps this reader, so it holds a guarded pointer and answers 0 once the player
    // is gone.
    mpris->setPositionReader([player = QPointer<MyAudioPlayer_c>(player)] { return player ? player->currentMs() : 0; });

    // The number goes up before the track is sent, so the new song never goes out under the old
    // trackid.
    connect(queue, &PlaylistStore::ssongChanged, this, [this] {
        ++m_trackNo;
        followTrack();
    });
    connect(player, &MyAudioPlayer_c::durationChanged, this, &MyMprisBinding::followTrack);
    connect(player, &MyAudioPlayer_c::stateChanged, this, &MyMprisBinding::followTrack);
    connect(player, &MyAudioPlayer_c::seeked, mpris, [mpris](qint64 positionMs) { mpris->seeked(positionMs * 1000); });
    // Whole division drops the rest: 1999 microseconds become 1 ms.
    connect(mpris, &MyMprisService::seekRequested, player, [player](qint64 positionUs) {
        // A loaded song seeks in every state (libmpv reads a paused song at 0 ms as stopped).
        myDetach(player->setCurrent(positionUs / 1000, false, true), QStringLiteral("MPRIS seek"), MyAudioPlayer_c::mylog());
    });

    // Signals tell only of changes, so the service is given the present state once here.
    follow();
    followVolume();
    followMode();
    followTrack();
}

bool MyMprisBinding::changing() const
{
    return (m_queue && m_queue->isChangingSong()) || (m_player && (m_player->isLoading() || m_player->hasTimerDoPlay()));
}

// Runs before the player acts, so on a Stop during play the state is still Play and follow() finds
// nothing to tell. m_userAsked stays set through that call, and when the player then leaves Play
// the fall is told without the settle time. Play, Previous and Next set no flag, so a gap they
// cause is smoothed like that between two songs.
void MyMprisBinding::userAction(MyMediaAction_e action)
{
    switch (action) {
    case MyMediaAction_e::Stop:
        m_userStopped = true;
        m_userAsked = true;
        break;
    case MyMediaAction_e::Pause:
    case MyMediaAction_e::PlayOrPause:
        m_userAsked = true;
        break;
    case MyMediaAction_e::Play:
    case MyMediaAction_e::Previous:
    case MyMediaAction_e::Next:
        break;
    }
    follow();
}

void MyMprisBinding::follow()
{
    if (!m_player)
        return;
    const MyMprisStatus_e told = m_mpris->playbackStatus();
    const bool held = m_player->audioSrc && !m_player->mediaFailed();
    const MyMprisStatus_e now = myMprisStatus(m_player->state(), changing(), m_userStopped, told, held);
    // Playing again within the settle time ends here: the timer stops and clients never hear of
    // the gap.
    if (now == told) {
        m_settle.stop();
        return;
    }
    const bool fall = told == MyMprisStatus_e::Playing;
    // The first unasked fall only starts the timer. When the timer fires it calls this method
    // itself and is no longer active; the sender test lets that call through, as it would
    // otherwise start the wait over again.
    if (fall && !m_userAsked && !m_settle.isActive() && sender() != &m_settle) {
        m_settle.start();
        return;
    }
    // Further signals during the wait do not restart the timer, so the delay is not stretched.
    if (fall && m_settle.isActive() && !m_userAsked)
        return;   // told when the settle time is over
    // Reached by a rise to Playing, by a change between Paused and Stopped, by a fall the user
    // asked for and by one that outlasted the timer. The request is used up here, so it covers one
    // change.
    m_settle.stop();
    m_userAsked = false;
    m_mpris->setPlaybackStatus(now);
}

void MyMprisBinding::followVolume()
{
    if (m_player)
        m_mpris->setVolume01(m_player->volumeUserLast());
}

void MyMprisBinding::followMode()
{
    if (!m_queue)
        return;
    m_mpris->setLoopStatus(myMprisLoopStatus(m_queue->playModel()));
    m_mpris->setShuffle(myMprisShuffle(m_queue->playModel()));
}

void MyMprisBinding::followTrack()
{
    if (!m_queue || !m_player)
        return;
    const SongEntity_c &song = m_queue->ssong();
    // Both conditions are needed: a song with a negative sid but a name is still shown.
    if (song.sid < 0 && song.name.isEmpty()) {
        m_mpris->setTrack({});
        m_mpris->setCanSeek(false);
        return;
    }
    // A song present before the first ssongChanged gets number 1 here, and the next change makes
    // it 2.
    if (m_trackNo == 0)
        m_trackNo = 1;
    // The player's duration counts once it has opened this song's media.
    const qint64 durationMs = m_player->audioSrc && !m_queue->isChangingSong() ? m_player->durationMs() : 0;
    m_mpris->setTrack(myMprisTrack(song, m_trackNo, durationMs, cacheBase ? cacheBase() : QString()));
    // During a song change the duration was taken as 0, so seeking stays off until the new media
    // reports its length.
    m_mpris->setCanSeek(durationMs > 0);
}

// Requests name a target mode while the queue can only step, so the mode is read again after each
// step: from Rand to Order it passes through Only.
void MyMprisBinding::setMode(MyPlayModel_e mode)
{
    // The queue cycles Order -> Rand -> Only: at most two steps reach any mode.
    for (int i = 0; i < 2 && m_queue && m_queue->playModel() != mode; ++i)
        m_queue->changePlayModel();
    followMode();
}
