#include "HistorySongEntityDB.h"

const MyDBCollection &HistorySongEntityDB::collection()
{
    static const MyDBCollection c{"HistorySongEntityDB", {}};
    return c;
}

void HistorySongEntityDB::updateData(QString songJson) { info.updateData(std::move(songJson), false, true); }
