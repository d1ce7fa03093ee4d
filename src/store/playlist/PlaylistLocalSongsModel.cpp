/*
 * Presents the library's songs to a view as a flat, read-only list. Each call reads through the
 * library pointer, which is not owned and must stay valid as long as the model is used.
 */
#include "PlaylistLocalSongsModel.h"

PlaylistLocalSongsModel::PlaylistLocalSongsModel(const PlaylistEntity_c *library, QObject *parent)
    : QAbstractListModel(parent)
    , m_library(library)
{
}

int PlaylistLocalSongsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a song, and songs have no children.
    return parent.isValid() ? 0 : int(m_library->song.size());
}

QVariant PlaylistLocalSongsModel::data(const QModelIndex &index, int role) const
{
    // Rejects rows out of range, which keeps at() below within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SongEntity_c &song = m_library->song.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return song.name;
    case SidRole: return song.sid;
    case ArtistRole: return song.artist;
    case AlbumRole: return song.info.album;
    case PathRole: return song.audio.isEmpty() ? QString() : song.audio.first().src;
    case HasMd5Role:
        // The order matters: first() needs a non-empty list, and the hash must be present before
        // it is dereferenced.
        return !song.audio.isEmpty() && song.audio.first().info.hash_md5
            && !song.audio.first().info.hash_md5->isEmpty();
    case IconRole: return song.icon.src.isEmpty() ? QString() : song.icon.toString();
    default: return {};
    }
}

QHash<int, QByteArray> PlaylistLocalSongsModel::roleNames() const
{
    return {{SidRole, "sid"},   {NameRole, "name"}, {ArtistRole, "artist"}, {AlbumRole, "album"},
            {PathRole, "path"}, {HasMd5Role, "hasMd5"}, {IconRole, "icon"}};
}
