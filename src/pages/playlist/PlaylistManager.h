#pragma once

#include "PlayListsDetail.h"

#include <QObject>

// The music tab's playlist manager (BuildPlaylistManager.qml): one list store and list per group —
// Local, Mine (the created playlists of the service), Star (the starred ones) — made on first use
// and kept for the run. Each store redraws with the current playlist and the user, and is refilled
// from the playlist store (without a redraw) whenever the manager shows it (`listOf`).
//
//   Local  removal (checked or one), "创建本地歌单", new order stored, "修改信息" (the form; the
//          local playlists read again), "刷新" (read again, "已刷新")
//   Mine   removal, "创建在线歌单", new order sent, "修改信息" (createdPlaylist_onItemEdit),
//          "刷新" (createdPlaylist_onReflush; "已刷新" on success)
//   Star   removal of the checked ("取消收藏"), new order sent, "刷新"; no add, no row menu
class PlaylistManager : public QObject {
    Q_OBJECT

public:
    static PlaylistManager *instance();

    MyPlaylistListStore *storeOf(PlayListContentType_e group);
    PlayListsDetail *detailOf(PlayListContentType_e group);
    // The group's list (PlayListContentType_e as a number: Mine 0, Star 1, Local 2), its store
    // refilled first.
    Q_INVOKABLE QObject *listOf(int group);
    Q_INVOKABLE void sync(int group);
    // The rows of the group's "更多" menu: outside edit mode "刷新" first, then the kit's.
    MyListCtrlBase::MenuRows menuRows(PlayListContentType_e group, MyListCtrlBase::MenuRows kitRows, bool editing);
    // "刷新" of the group.
    QCoro::Task<bool> reload(PlayListContentType_e group);
    // The empty view's button: the group's creation.
    Q_INVOKABLE void createIn(int group);

private:
    explicit PlaylistManager(QObject *parent = nullptr) : QObject(parent) {}
    PlayListsDetail *makeDetail(PlayListContentType_e group);

    MyPlaylistListStore *m_stores[3] = {nullptr, nullptr, nullptr};
    PlayListsDetail *m_details[3] = {nullptr, nullptr, nullptr};
};
