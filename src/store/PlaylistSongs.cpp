/*
 * Filters songs by keyword in one pass and gives the result to the callback before returning it.
 */
#include "PlaylistSongs.h"

namespace {

// An empty field is ruled out first, because any keyword contains the empty string and the song
// would match everything.
bool matches(const QString &field, const QString &keyword)
{
    return !field.isEmpty()
           && (field.contains(keyword, Qt::CaseInsensitive) || keyword.contains(field, Qt::CaseInsensitive));
}

} // namespace

QList<SongEntity_c> PlaylistSongs::searchSongs(const QList<SongEntity_c> &songs, const QString &keyword,
                                               const std::function<void(const QList<SongEntity_c> &)> &onResult)
{
    QList<SongEntity_c> found;
    if (keyword.isEmpty()) {
        found = songs;
    } else {
        for (const SongEntity_c &song : songs)
            if (matches(song.name, keyword) || matches(song.artist, keyword))
                found.append(song);
    }
    if (onResult)
        onResult(found);
    return found;
}
