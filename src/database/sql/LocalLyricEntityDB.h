#pragma once

#include "MyEntityDBObj_c.h"

// One lyric file found on disk, as a lyric record without sources, in "LocalLyricEntityDB"
// under its lrcid. The owner clears the collection and writes it anew after each scan, in one
// transaction.
class LocalLyricEntityDB : public MyEntityDBObj_c {
public:
    LocalLyricEntityDB() = default;

    static const MyDBCollection &collection();

    // data = the lyric's JSON; change and sync time now.
    void updateData(QString lyricJson);
};
