#pragma once

#include "MyLocalFileConfig.h"
#include "SongEntity.h"

#include <QList>

#include <functional>
#include <optional>

// The eight orders of a song list, shared by the local library and the song list views.
//
//   Name          natural order of the names ("Track 9" before "Track 10")
//   Artist        the artist texts by UTF-16 code unit
//   CreatedTime   info.created_time; a song without one first, then the smaller value
//   ChangedTime   info.lasted_time, the same rule
//   AppendTime    info.append_time, the same rule
//   Size          the first audio source's size; no audio source first, then the smaller size
//                 (-1, no size recorded, before every real size)
//   FileName      natural order of the first audio sources' file names; when either song has
//                 no such name (no source, or a Bilibili, id, cache-id or undefined source) the
//                 two songs' names are compared instead
//   Rand          a uniform shuffle (Fisher–Yates); the order argument plays no part
//
// Desc negates the comparison, so the songs without a value go last. The sort is stable: songs
// that compare equal keep their order.
class MySongSort_c {
public:
    // Draws a whole number uniformly from [0, bound); by default the program's shared generator.
    using Random = std::function<quint32(quint32 bound)>;

    static void sortSongs(QList<SongEntity_c> &songs, MyLocalFileSortType_e key, MySortOrder_e order,
                          const Random &random = {});
    // The comparison of two songs by a key other than Rand: negative, zero or positive.
    static int compare(const SongEntity_c &a, const SongEntity_c &b, MyLocalFileSortType_e key);
    // The file name of an audio source for FileName; nothing for the kinds that have none.
    static std::optional<QString> fileNameOf(const SongAudioSrc_c &source);
};
