/*
 * Names the row's table, without extra columns, and fills its envelope from lyric JSON.
 */
#include "LocalLyricEntityDB.h"

const MyDBCollection &LocalLyricEntityDB::collection()
{
    static const MyDBCollection c{"LocalLyricEntityDB", {}};
    return c;
}

void LocalLyricEntityDB::updateData(QString lyricJson) { info.updateData(std::move(lyricJson), true, true); }
