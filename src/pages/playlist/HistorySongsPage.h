#pragma once

#include "MyQmlTask.h"
#include "PlaylistSongs.h"
#include "PlaylistStore.h"

#include <QObject>

// One opening of the history page "/song/history" (HistorySongsPage.qml): the songs played last,
// as a read-only pseudo playlist {pid 102, "最近播放歌曲", state and access 200, type 102}.
//
// The list: no dragging, no row marked (not even the playing song), copy to other playlists and
// to the play queue; saving only leaves edit mode (nothing is stored), no cancel. Shimmering rows
// until the first read (`firstShown`); whenever the play queue notifies, the items become the
// pseudo playlist's songs again (the history is not read again); pull-to-refresh reads it again.
class HistorySongsPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(MyListBaseStore *controller READ controllerObject CONSTANT)
    Q_PROPERTY(QObject *list READ list CONSTANT)

public:
    static constexpr int limit = PlaylistStore::historyLimit;

    explicit HistorySongsPage(QObject *parent = nullptr);

    const PlaylistRef &playlist() const { return m_playlist; }
    MySongListStore *controller() const { return m_controller; }
    MyListBaseStore *controllerObject() const { return m_controller; }
    PlaylistSongs *songList() const { return m_list; }
    QObject *list() const { return m_list; }

    // The first showing of the list: the history read into the pseudo playlist and the list.
    QCoro::Task<> firstShown();
    Q_INVOKABLE void shown();

    // The history as the play queue reads it (PlaylistStore::load_historySongs, also its load of
    // pid 102): newest first, at most 100 songs, each song's sid its position.
    static QCoro::Task<QList<SongEntity_c>> load_historySongs();

private:
    PlaylistRef m_playlist;
    MySongListStore *m_controller;
    PlaylistSongs *m_list;
    bool m_shown = false;
};
