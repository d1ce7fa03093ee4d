#pragma once

#include "MyObj_c.h"
#include "PlayListsDetail.h"

#include <QObject>

#include <memory>
#include <optional>

// One opening of the pick-a-playlist sheet (PlayListsDetail::showSelectPlaylist): the tab
// ("我的歌单" Mine when someone is signed in, else "本地歌单" Local), a list store and list per tab
// over the playlist store's created and local playlists, the copy's dedup row when given, and the
// playlist chosen. A tap on a playlist, or on the favourites row while signed in, chooses it and
// asks the sheet to close (`closeRequested`); the favourites row of a signed-out user toasts
// "请登录账号".
class PlaylistPickCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QObject *list READ list NOTIFY tabChanged)
    Q_PROPERTY(bool showDedup READ showDedup CONSTANT)
    Q_PROPERTY(bool dedup READ dedup WRITE setDedup NOTIFY dedupChanged)

public:
    explicit PlaylistPickCtrl(std::shared_ptr<MyObj_c<bool>> dedup = {}, QObject *parent = nullptr);

    // PlayListContentType_e as a number: Mine 0, Star 1 (shows nothing), Local 2.
    int tab() const { return int(m_tab); }
    void setTab(int tab);
    // The list of the tab (refilled from the playlist store), or none for Star.
    QObject *list();
    PlayListsDetail *listOf(PlayListContentType_e group);
    bool showDedup() const { return bool(m_dedup); }
    bool dedup() const { return m_dedup && m_dedup->value.value_or(true); }
    void setDedup(bool on);

    const std::optional<PlaylistEntity_c> &chosen() const { return m_chosen; }
    void choose(const PlaylistEntity_c &playlist);
    // The favourites row.
    Q_INVOKABLE void tapFavory();
    // The empty view's button: a playlist of the tab's group created.
    Q_INVOKABLE void createInTab();
    // Fills the tab's store with its group's playlists as the playlist store holds them.
    Q_INVOKABLE void sync();

signals:
    void tabChanged();
    void dedupChanged();
    void closeRequested();

private:
    PlayListsDetail *makeList(PlayListContentType_e group);

    std::shared_ptr<MyObj_c<bool>> m_dedup;
    PlayListContentType_e m_tab;
    MyPlaylistListStore *m_mineStore;
    MyPlaylistListStore *m_localStore;
    PlayListsDetail *m_mine = nullptr;
    PlayListsDetail *m_local = nullptr;
    std::optional<PlaylistEntity_c> m_chosen;
};
