/*
 * Stores lyric JSON in the envelope without stamping a change time.
 */
#include "LyricEntityDB.h"

const MyDBCollection &LyricEntityDB::collection()
{
    static const MyDBCollection c{"LyricEntityDB", {}};
    return c;
}

void LyricEntityDB::updateData(QString lyricJson, std::optional<qint64> lastChangeTime)
{
    info.data = std::move(lyricJson);
    // Without a given time, an earlier sync time stays.
    if (lastChangeTime)
        info.syncTime = lastChangeTime;
}
