#pragma once

#include "MyDecoded.h"
#include "MyEntityDBObj_c.h"
#include "SongEntity.h"

// One played song, in "HistorySongEntityDB"; ids are given by the database on the first write, so id order is play order.
// Its data is the song's JSON.
class HistorySongEntityDB : public MyEntityDBObj_c {
public:
    HistorySongEntityDB() = default;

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
