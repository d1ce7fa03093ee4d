#pragma once

#include "MyEntityDBObj_c.h"

// One song of the local library, in "LocalSongEntityDB" under the song's sid; data is the song's JSON.
// The owner clears the collection and writes the whole library anew in one transaction when it saves it.
class LocalSongEntityDB : public MyEntityDBObj_c {
public:
    LocalSongEntityDB() = default;

    static const MyDBCollection &collection();

    // data = the song's JSON; change time now.
    void updateData(QString songJson);
};
