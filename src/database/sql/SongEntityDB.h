#pragma once

#include "MyDecoded.h"
#include "MyEntityDBObj_c.h"
#include "SongEntity.h"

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

    // The same with the songs: their JSON array is stored, and the list is kept as data().
    void updateData(const QList<SongEntity_c> &songs, bool flushChangeTime = false,
                    std::optional<qint64> syncTime = std::nullopt);
    static SongEntityDB fromCreate(const QList<SongEntity_c> &songs, qint64 pid, bool flushChangeTime = false,
                                   std::optional<qint64> syncTime = std::nullopt);

    // The songs decoded from info.data (read once, then kept); none without data, and none when
    // the text is not a song list, which is then decoded again on the next read.
    const std::optional<QList<SongEntity_c>> &data() const;

private:
    MyDecoded<QList<SongEntity_c>> m_data;
};
