/*
 * Holds a library song as JSON text plus a cached decoded copy.
 */
#include "LocalSongEntityDB.h"

const MyDBCollection &LocalSongEntityDB::collection()
{
    static const MyDBCollection c{"LocalSongEntityDB", {}};
    return c;
}

void LocalSongEntityDB::updateData(QString songJson)
{
    // The sync time stays as it was; the old decoded song must go with the old text.
    info.updateData(std::move(songJson), false, true);
    m_data.reset();
}

void LocalSongEntityDB::updateData(const SongEntity_c &song)
{
    updateData(song.toString());
    m_data.set(song);
}

const std::optional<SongEntity_c> &LocalSongEntityDB::data() const
{
    return m_data.get(info.data, [](const QString &text) { return SongEntity_c::fromJsonStr(text); });
}
