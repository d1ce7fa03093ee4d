#pragma once

#include "MyEntityDBObj_c.h"

// One played song, in "HistorySongEntityDB"; ids are given by the database on the first write, so id order is play order.
// Its data is the song's JSON.
class HistorySongEntityDB : public MyEntityDBObj_c {
public:
    HistorySongEntityDB() = default;

    static const MyDBCollection &collection();

    // data = the song's JSON; change time now.
    void updateData(QString songJson);
};
