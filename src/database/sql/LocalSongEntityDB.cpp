#include "LocalSongEntityDB.h"

const MyDBCollection &LocalSongEntityDB::collection()
{
    static const MyDBCollection c{"LocalSongEntityDB", {}};
    return c;
}

void LocalSongEntityDB::updateData(QString songJson) { info.updateData(std::move(songJson), false, true); }
