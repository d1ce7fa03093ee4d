#pragma once

#include "MyGlobalUtil_c.h"
#include "MyLocalFileConfig.h"
#include "SongEntity.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    // The order of Rand for any list: a uniform shuffle (Fisher–Yates).
    template <typename T>
    static void shuffle(QList<T> &list, const Random &random = {})
    {
        for (qsizetype i = list.size() - 1; i > 0; --i) {
            const quint32 bound = quint32(i + 1);
            list.swapItemsAt(i, qsizetype(random ? random(bound) : MyGlobalUtil_c::random().bounded(bound)));
        }
    }
    // The comparison of two songs by a key other than Rand: negative, zero or positive.
    static int compare(const SongEntity_c &a, const SongEntity_c &b, MyLocalFileSortType_e key);
    // The file name of an audio source for FileName; nothing for the kinds that have none.
    static std::optional<QString> fileNameOf(const SongAudioSrc_c &source);
    // Puts the songs in the order given as positions (at i, the position the i-th song had), in
    // place: a permutation of the list's positions.
    static void reorder(QList<SongEntity_c> &songs, const std::vector<qsizetype> &order);
};

// The order of sortSongs made while a list grows at its end (a scan's batches), so that little is
// left to do when the list is complete. Each add takes the keys of the songs appended since on
// the calling thread; a worker sorts them as a run and merges it with the runs before it, one
// worker at a time, in the background. Not for Rand; nor for FileName when songs with a file
// name and songs without one mix (mixed()), which only one sort over every song orders.
class MySongRuns_c {
public:
    MySongRuns_c(MyLocalFileSortType_e key, MySortOrder_e order);
    MySongRuns_c(const MySongRuns_c &) = delete;
    MySongRuns_c &operator=(const MySongRuns_c &) = delete;
    ~MySongRuns_c();

    MyLocalFileSortType_e key() const { return m_key; }
    MySortOrder_e sortOrder() const { return m_order; }
    // The songs added, and whether their keys mix file names with names.
    qsizetype size() const { return m_size; }
    bool mixed() const { return m_mixed; }

    // Adds songs[from, songs.size()), which follow the songs added so far.
    void add(const QList<SongEntity_c> &songs, qsizetype from);
    // The order of every song added, as MySongSort_c::reorder takes it: waits for the worker's
    // merges, then merges what is left on the calling thread (safe on a worker). Once.
    std::vector<qsizetype> takeOrder();

private:
    struct State;
    MyLocalFileSortType_e m_key;
    MySortOrder_e m_order;
    qsizetype m_size = 0;
    bool m_mixed = false;
    std::optional<bool> m_fileNames;
    std::shared_ptr<State> m_state;
};
