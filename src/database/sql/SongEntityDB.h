#pragma once

#include "MyEntityDBObj_c.h"

// The song list of one playlist, in "SongEntityDB" under the playlist's pid; data is one JSON
// array of the songs' records.
class SongEntityDB : public MyEntityDBObj_c {
public:
    SongEntityDB() = default;

    static const MyDBCollection &collection();

    // data = the songs' JSON array; the change time is stamped only with flushChangeTime; the
    // sync time is set only when one is given.
    void updateData(QString songsJson, bool flushChangeTime = false, std::optional<qint64> syncTime = std::nullopt);
    static SongEntityDB fromCreate(QString songsJson, qint64 pid, bool flushChangeTime = false,
                                   std::optional<qint64> syncTime = std::nullopt);
};
