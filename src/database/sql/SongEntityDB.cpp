/*
 * Keeps a playlist's songs as JSON text in info.data, with the decoded list beside it in m_data;
 * writing a text drops that list, and data() decodes again on demand.
 */
#include "SongEntityDB.h"

const MyDBCollection &SongEntityDB::collection()
{
    static const MyDBCollection c{"SongEntityDB", {}};
    return c;
}

void SongEntityDB::updateData(QString songsJson, bool flushChangeTime, std::optional<qint64> syncTime)
{
    info.updateData(std::move(songsJson), syncTime.has_value(), flushChangeTime, syncTime);
    // The kept list belongs to the previous text, so it has to go whenever the text changes.
    m_data.reset();
}

SongEntityDB SongEntityDB::fromCreate(QString songsJson, qint64 pid, bool flushChangeTime,
                                      std::optional<qint64> syncTime)
{
    SongEntityDB row;
    row.id = pid;
    row.updateData(std::move(songsJson), flushChangeTime, syncTime);
    return row;
}

void SongEntityDB::updateData(const QList<SongEntity_c> &songs, bool flushChangeTime, std::optional<qint64> syncTime)
{
    updateData(SongEntity_c::listToJsonStr(songs), flushChangeTime, syncTime);
    // Has to come after the text overload, whose reset would drop the list set here.
    m_data.set(songs);
}

SongEntityDB SongEntityDB::fromCreate(const QList<SongEntity_c> &songs, qint64 pid, bool flushChangeTime,
                                      std::optional<qint64> syncTime)
{
    SongEntityDB row;
    row.id = pid;
    row.updateData(songs, flushChangeTime, syncTime);
    return row;
}

const std::optional<QList<SongEntity_c>> &SongEntityDB::data() const
{
    return m_data.get(info.data, [](const QString &text) { return SongEntity_c::listFromJsonStr(text); });
}
