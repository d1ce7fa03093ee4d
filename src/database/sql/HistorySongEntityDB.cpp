/*
 * Keeps a played song as JSON text in the envelope, with its decoded form cached in m_data.
 */
#include "HistorySongEntityDB.h"

const MyDBCollection &HistorySongEntityDB::collection()
{
    static const MyDBCollection c{"HistorySongEntityDB", {}};
    return c;
}

void HistorySongEntityDB::updateData(QString songJson)
{
    info.updateData(std::move(songJson), false, true);
    m_data.reset();
}

void HistorySongEntityDB::updateData(const SongEntity_c &song)
{
    // The text overload resets m_data, so set has to come after it.
    updateData(song.toString());
    m_data.set(song);
}

const std::optional<SongEntity_c> &HistorySongEntityDB::data() const
{
    return m_data.get(info.data, [](const QString &text) { return SongEntity_c::fromJsonStr(text); });
}
