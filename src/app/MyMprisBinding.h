#pragma once

#include "MyHotKeyActions.h"
#include "MyMprisService.h"
#include "MyPlayerTypes.h"
#include "PlaylistStore.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class MyAudioPlayer_c;

// What MPRIS clients are told of playback. `changing`: a song change is on its way (the queue
// changes the song, or the player loads one); `userStopped`: the user's last transport action was
// Stop and nothing played since; `told`: what the clients were told last; `held`: the player holds
// an opened song that has not failed.
//
//   the player plays                                 -> Playing
//   the user stopped                                 -> Stopped   (libmpv's stop only pauses)
//   between two songs after Playing                  -> Playing   (no Paused/Stopped flicker)
//   paused                                           -> Paused
//   stopped with a song held                         -> Paused    (libmpv's Stop is a song paused
//                                                                  at 0 ms, or one whose position
//                                                                  a seek moved since: the song
//                                                                  restored at start)
//   nothing held, a failed song, or at the end       -> Stopped
MyMprisStatus_e myMprisStatus(MyAudioState_e state, bool changing, bool userStopped, MyMprisStatus_e told, bool held);

// Play modes as MPRIS sees them, both ways: Only = LoopStatus "Track"; Rand = Shuffle on (with
// LoopStatus "Playlist"); Order = LoopStatus "Playlist", Shuffle off. "None" has no mode of its
// own: it asks for the playlist loop.
QString myMprisLoopStatus(MyPlayModel_e mode);
bool myMprisShuffle(MyPlayModel_e mode);
MyPlayModel_e myModeForLoopStatus(const QString &status, MyPlayModel_e now);
MyPlayModel_e myModeForShuffle(bool on, MyPlayModel_e now);

// The cover as MPRIS clients may fetch it: file:// for a picture on disk (a local file, a cached
// file, or the image cache's file of a cache id below cacheBase), the address itself for an
// http(s) link that needs no header; empty otherwise. An address with a user, a password or a
// query (a signature, a token) is never handed out.
QString myMprisArtUrl(const MySrc_c<MySrcInfo_c> &icon, const QString &cacheBase);
// The song as MPRIS shows it; trackNo makes its trackid (one per song change). An empty artist
// gives no artist.
MyMprisTrack_c myMprisTrack(const SongEntity_c &song, quint64 trackNo, qint64 durationMs, const QString &cacheBase);

// Keeps the MPRIS service in step with the player and the play queue, and carries a client's
// changes back: its status (myMprisStatus), the user's volume (never the passing values of a
// fade), the play mode as LoopStatus and Shuffle, the position on demand, the current song
// (Metadata, a new trackid whenever the song changes), CanSeek while a song with a duration is
// loaded, and the seeks both ways (a client's Seek and SetPosition move the player; every seek of
// the player is announced as Seeked).
//
// A fall from Playing that nobody asked for (the end of a song, the player stopping for the next)
// waits settleMs before it is told, so a song change that follows at once is never seen as a
// pause; the user's Pause and Stop are told at once.
class MyMprisBinding : public QObject {
    Q_OBJECT

public:
    static constexpr int settleMs = 300;

    MyMprisBinding(MyAudioPlayer_c *player, PlaylistStore *queue, MyMprisService *mpris, QObject *parent = nullptr);

    // A transport action of the user (MPRIS, media keys, tray), before it reaches the player.
    void userAction(MyMediaAction_e action);

private:
    bool changing() const;
    void follow();
    void followMode();
    void followVolume();
    void setMode(MyPlayModel_e mode);
    void followTrack();

    QPointer<MyAudioPlayer_c> m_player;
    QPointer<PlaylistStore> m_queue;
    MyMprisService *m_mpris;
    QTimer m_settle;
    bool m_userStopped = false;
    bool m_userAsked = false;
    quint64 m_trackNo = 0;
public:
    // The cache base folder, for covers in the image cache (empty: none are found).
    std::function<QString()> cacheBase;
};
