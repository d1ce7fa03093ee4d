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
// Stop and nothing played since; `told`: what the clients were told last.
//
//   the player plays                                 -> Playing
//   the user stopped                                 -> Stopped   (libmpv's stop only pauses)
//   between two songs after Playing                  -> Playing   (no Paused/Stopped flicker)
//   paused                                           -> Paused
//   stopped or at the end                            -> Stopped
MyMprisStatus_e myMprisStatus(MyAudioState_e state, bool changing, bool userStopped, MyMprisStatus_e told);

// Play modes as MPRIS sees them, both ways: Only = LoopStatus "Track"; Rand = Shuffle on (with
// LoopStatus "Playlist"); Order = LoopStatus "Playlist", Shuffle off. "None" has no mode of its
// own: it asks for the playlist loop.
QString myMprisLoopStatus(MyPlayModel_e mode);
bool myMprisShuffle(MyPlayModel_e mode);
MyPlayModel_e myModeForLoopStatus(const QString &status, MyPlayModel_e now);
MyPlayModel_e myModeForShuffle(bool on, MyPlayModel_e now);

// Keeps the MPRIS service in step with the player and the play queue, and carries a client's
// changes back: its status (myMprisStatus), the user's volume (never the passing values of a
// fade), the play mode as LoopStatus and Shuffle, and the position on demand.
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

    QPointer<MyAudioPlayer_c> m_player;
    QPointer<PlaylistStore> m_queue;
    MyMprisService *m_mpris;
    QTimer m_settle;
    bool m_userStopped = false;
    bool m_userAsked = false;
};
