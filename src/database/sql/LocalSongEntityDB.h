#pragma once

#include "MyDecoded.h"
#include "MyEntityDBObj_c.h"
#include "SongEntity.h"

// One song of the local library, in "LocalSongEntityDB" under the song's sid; data is the song's JSON.
// The owner clears the collection and writes the whole library anew in one transaction when it saves it.
class LocalSongEntityDB : public MyEntityDBObj_c {
public:
    LocalSongEntityDB() = default;

    static const MyDBCollection &collection();

    // data = the song's JSON; change time now.
    void updateData(QString songJson);
    // The same with the song, which is kept as data().
    void updateData(const SongEntity_c &song);

    // The song decoded from info.data (read once, then kept); none without data. Bad text is
    // logged by the reader and gives a song with every default.
    const std::optional<SongEntity_c> &data() const;

private:
    MyDecoded<SongEntity_c> m_data;
};
