#pragma once

#include "MySongListItem.h"
#include "PlaylistSongsTypes.h"

#include <QObject>

#include <functional>

// One opening of the search sheet "搜索歌曲" (SongBottomSheet::showSearchSongs): a list store
// starting with the playlist's songs (the user's layout; it redraws with the playing song), the
// list view the caller's builder made over it (once), and the search, which puts the playlist's
// songs that PlaylistSongs::searchSongs keeps into the store. The playlist is not changed.
class SongSearchSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(MyListBaseStore *store READ storeObject CONSTANT)
    Q_PROPERTY(QObject *list READ list CONSTANT)

public:
    using Builder = std::function<QObject *(MySongListStore *store, QObject *parent)>;

    SongSearchSheet(PlaylistRef playlist, Builder builder, QObject *parent = nullptr);

    MySongListStore *store() const { return m_store; }
    MyListBaseStore *storeObject() const { return m_store; }
    QObject *list() const { return m_list; }
    // Enter or the search button: the songs passing the keyword (all for an empty one).
    Q_INVOKABLE void search(const QString &keyword);

private:
    PlaylistRef m_playlist;
    MySongListStore *m_store;
    QObject *m_list = nullptr;
};
