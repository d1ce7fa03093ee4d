#pragma once

#include "MySongListItem.h"

#include <QPointer>

class PlaylistLocalLibrary;

// The list state of a local songs view: the kit's song list store over the local library's own
// song list. Outside edit mode it shows the library's list itself (shared, not copied) and
// follows each change of the library as the library announces it on its model: a scan batch is
// one insert of the new rows, a removal one remove, a load or a sort a new list, a digest one
// changed row. So a position of this store is a position of the library, and 10,000 songs
// arriving in batches never copy the whole list per batch.
//
// In edit mode the store works on its copy (MyListStore::update_list keeps the working copy while
// the library's songs are the ones edit mode started from, and takes the new ones otherwise).
//
// With a keyword (the search page's local results) it shows the library's songs that
// PlaylistSongs::searchSongs keeps, filtered anew at each change of the library; its positions
// are then positions of that result, not of the library. An empty keyword shows everything.
class PlaylistLocalSongsStore : public MySongListStore {
    Q_OBJECT
    Q_PROPERTY(PlaylistLocalLibrary *library READ library WRITE setLibrary NOTIFY libraryChanged)
    Q_PROPERTY(QString keyword READ keyword WRITE setKeyword NOTIFY keywordChanged)

public:
    // Without a library: the play queue's (when the stores run), or none until one is set.
    explicit PlaylistLocalSongsStore(PlaylistLocalLibrary *library = nullptr, QObject *parent = nullptr);

    PlaylistLocalLibrary *library() const { return m_library; }
    void setLibrary(PlaylistLocalLibrary *library);
    QString keyword() const { return m_keyword; }
    void setKeyword(const QString &keyword);

    // The songs at these positions of the list shown (the working copy in edit mode), in the
    // given order; positions out of range are left out.
    QList<SongEntity_c> songsAt(const QList<int> &rows) const;

signals:
    void libraryChanged();
    void keywordChanged();

private:
    void follow();
    void showLibrary();

    QPointer<PlaylistLocalLibrary> m_library;
    QString m_keyword;
    QList<QMetaObject::Connection> m_following;
};
