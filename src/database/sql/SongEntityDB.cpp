#include "SongEntityDB.h"

const MyDBCollection &SongEntityDB::collection()
{
    static const MyDBCollection c{"SongEntityDB", {}};
    return c;
}

void SongEntityDB::updateData(QString songsJson, bool flushChangeTime, std::optional<qint64> syncTime)
{
    info.updateData(std::move(songsJson), syncTime.has_value(), flushChangeTime, syncTime);
}

SongEntityDB SongEntityDB::fromCreate(QString songsJson, qint64 pid, bool flushChangeTime,
                                      std::optional<qint64> syncTime)
{
    SongEntityDB row;
    row.id = pid;
    row.updateData(std::move(songsJson), flushChangeTime, syncTime);
    return row;
}
