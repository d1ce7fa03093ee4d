/*
 * Mirrors the library's model into the list on show. Row signals are repeated one for one while
 * both lists have the same positions, which holds only outside edit mode and without a keyword; in
 * other cases showLibrary() hands the list over whole. Both setters refresh the list before they
 * emit, so a listener already finds the new songs.
 */
#include "PlaylistLocalSongsStore.h"

#include "GlobalStore.h"
#include "PlaylistLocalLibrary.h"
#include "PlaylistSongs.h"
#include "PlaylistStore.h"

PlaylistLocalSongsStore::PlaylistLocalSongsStore(PlaylistLocalLibrary *library, QObject *parent)
    : MySongListStore({}, Options(), parent)
{
    if (!library && MyStoreRegistry::has<PlaylistStore>())
        library = GlobalStore::playlist_s()->localLibrary();
    setLibrary(library);
}

void PlaylistLocalSongsStore::setLibrary(PlaylistLocalLibrary *library)
{
    if (m_library == library)
        return;
    // The old library's connections have to go first, or its later changes would still edit this
    // list.
    for (const QMetaObject::Connection &c : std::as_const(m_following))
        disconnect(c);
    m_following.clear();
    m_library = library;
    follow();
    showLibrary();
    emit libraryChanged();
}

void PlaylistLocalSongsStore::setKeyword(const QString &keyword)
{
    if (m_keyword == keyword)
        return;
    m_keyword = keyword;
    showLibrary();
    emit keywordChanged();
}

void PlaylistLocalSongsStore::showLibrary()
{
    const QList<SongEntity_c> songs = m_library ? m_library->localSongs().song : QList<SongEntity_c>();
    update_list(m_keyword.isEmpty() ? songs : PlaylistSongs::searchSongs(songs, m_keyword));
}

void PlaylistLocalSongsStore::follow()
{
    if (!m_library)
        return;
    QAbstractItemModel *model = m_library->songsModel();
    const auto songs = [this]() -> const QList<SongEntity_c> & { return m_library->localSongs().song; };
    m_following << connect(model, &QAbstractItemModel::rowsInserted, this, [this, songs](const QModelIndex &, int first, int last) {
        // Out of step (never expected): take the library's list as it is.
        if (isEditing() || !m_keyword.isEmpty() || first > count()) {
            showLibrary();
            return;
        }
        // Both ends are inclusive, hence the + 1: first 20 and last 24 take mid(20, 5), the five
        // new songs.
        insertItems(first, songs().mid(first, last - first + 1));
    });
    m_following << connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        // The last removed row must exist here too: with 10 rows, last 9 is removed in place and
        // last 10 reloads the list.
        if (isEditing() || !m_keyword.isEmpty() || last >= count()) {
            showLibrary();
            return;
        }
        QList<int> rows;
        for (int i = first; i <= last; ++i)
            rows << i;
        removeAt(rows);
    });
    m_following << connect(model, &QAbstractItemModel::modelReset, this, &PlaylistLocalSongsStore::showLibrary);
    m_following << connect(model, &QAbstractItemModel::dataChanged, this, [this, songs](const QModelIndex &from, const QModelIndex &to) {
        if (isEditing() || !m_keyword.isEmpty()) {
            showLibrary();
            return;
        }
        // Stops at the shortest of the announced range, this list and the library's, so neither
        // at() nor setItem() gets a row past the end.
        for (int row = from.row(); row <= to.row() && row < count() && row < songs().size(); ++row)
            setItem(row, songs().at(row));
    });
}

QList<SongEntity_c> PlaylistLocalSongsStore::songsAt(const QList<int> &rows) const
{
    QList<SongEntity_c> out;
    // A row given twice yields its song twice.
    for (const int row : rows)
        if (row >= 0 && row < count())
            out << at(row);
    return out;
}
