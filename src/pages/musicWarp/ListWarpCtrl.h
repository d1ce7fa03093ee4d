#pragma once

#include "PlaylistSongs.h"

// The song list of the queue tab (ListWarp.qml) over ListWarp::controller() and the current
// playlist (ListWarp::queuePlaylist()): the playlist song list with the queue's options —
//
//   sorting and copying to other playlists on; no "添加到播放列表" (it is the play list)
//   removal           under "移出播放列表": the checked rows (ListWarp::removeRows) or one row
//                     from its menu (ListWarp::removeOneRow)
//   edit save         ListWarp::saveEdit; no "修改信息"
// The rest is the song list's default (tap plays the song within the queue, the playing song
// marked, the focus control scrolls to it).
//
// One of it serves every queue tab (ListWarp::listCtrl).
class ListWarpCtrl : public PlaylistSongs {
    Q_OBJECT

public:
    static inline const QString removeTitle = QStringLiteral("移出播放列表");

    explicit ListWarpCtrl(QObject *parent = nullptr);
};
