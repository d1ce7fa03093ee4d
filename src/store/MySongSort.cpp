/*
 * Orders a list of songs by one key. sortSongs takes a SortKey from each song with keyOf, sorts a
 * list of positions with compareKeys and then moves the songs into that order. compare runs the
 * same two helpers on a single pair. Rand leaves this path early and shuffles the list in place.
 */
#include "MySongSort.h"

#include "MyGlobalUtil_c.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

int compareOptional(const std::optional<qint64> &a, const std::optional<qint64> &b)
{
    // A missing value counts as 0 and a present one as 1: nothing against 5 gives 0 - 1 = -1, so
    // the missing one comes first, and two missing ones give 0.
    if (!a || !b)
        return int(a.has_value()) - int(b.has_value());
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int natural(const QString &a, const QString &b) { return MyGlobalUtil_c::stringCompareToWithNum(a, b); }

// What one song is compared by, taken once per song rather than once per comparison.
struct SortKey {
    QString text;                     // name, artist or file name
    QString name;                     // FileName: the fallback
    std::optional<qint64> number;     // times and sizes
    bool hasFileName = false;
};

// Fills only the fields that compareKeys reads for the same key, so both functions must be given
// one and the same key.
SortKey keyOf(const SongEntity_c &s, MyLocalFileSortType_e key)
{
    SortKey k;
    switch (key) {
    case MyLocalFileSortType_e::Name: k.text = s.name; break;
    case MyLocalFileSortType_e::Artist: k.text = s.artist; break;
    case MyLocalFileSortType_e::CreatedTime: k.number = s.info.created_time; break;
    case MyLocalFileSortType_e::ChangedTime: k.number = s.info.lasted_time; break;
    case MyLocalFileSortType_e::AppendTime: k.number = s.info.append_time; break;
    case MyLocalFileSortType_e::Size:
        // Without a source the number stays empty, and compareOptional puts the song before those
        // with a size.
        if (!s.audio.isEmpty())
            k.number = s.audio.first().info.size;
        break;
    case MyLocalFileSortType_e::FileName:
        k.name = s.name;
        if (!s.audio.isEmpty()) {
            if (const std::optional<QString> file = MySongSort_c::fileNameOf(s.audio.first())) {
                k.text = *file;
                k.hasFileName = true;
            }
        }
        break;
    case MyLocalFileSortType_e::Rand: break;
    }
    return k;
}

int compareKeys(const SortKey &a, const SortKey &b, MyLocalFileSortType_e key)
{
    switch (key) {
    case MyLocalFileSortType_e::Name: return natural(a.text, b.text);
    case MyLocalFileSortType_e::Artist: return a.text.compare(b.text);
    case MyLocalFileSortType_e::CreatedTime:
    case MyLocalFileSortType_e::ChangedTime:
    case MyLocalFileSortType_e::AppendTime:
    case MyLocalFileSortType_e::Size: return compareOptional(a.number, b.number);
    case MyLocalFileSortType_e::FileName:
        return a.hasFileName && b.hasFileName ? natural(a.text, b.text) : natural(a.name, b.name);
    case MyLocalFileSortType_e::Rand: return 0;
    }
    return 0;
}

} // namespace

std::optional<QString> MySongSort_c::fileNameOf(const SongAudioSrc_c &source)
{
    switch (source.info.type) {
    case MySrcType_e::UrlLink:
    case MySrcType_e::MyLink:
    case MySrcType_e::MyCos:
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache:
    case MySrcType_e::Asset:
    case MySrcType_e::Webdav: return SongEntity_c::getAudioSrcName(source);
    case MySrcType_e::Bili:
    case MySrcType_e::MyId:
    case MySrcType_e::LocalCacheId:
    case MySrcType_e::Undefined: return std::nullopt;
    }
    // Reached only by a value outside the listed kinds, which then has no file name.
    return std::nullopt;
}

int MySongSort_c::compare(const SongEntity_c &a, const SongEntity_c &b, MyLocalFileSortType_e key)
{
    return compareKeys(keyOf(a, key), keyOf(b, key), key);
}

void MySongSort_c::sortSongs(QList<SongEntity_c> &songs, MyLocalFileSortType_e key, MySortOrder_e order,
                             const Random &random)
{
    if (songs.size() < 2)
        return;
    if (key == MyLocalFileSortType_e::Rand) {
        // Position i is swapped with one drawn from 0 to i. The bound is i + 1 so that a song can
        // also stay where it is, which an even shuffle needs: three songs draw below 3, then below
        // 2. A given `random` must stay below the bound, or the swap leaves the list.
        for (qsizetype i = songs.size() - 1; i > 0; --i) {
            const quint32 bound = quint32(i + 1);
            const quint32 j = random ? random(bound) : MyGlobalUtil_c::random().bounded(bound);
            songs.swapItemsAt(i, qsizetype(j));
        }
        return;
    }
    std::vector<SortKey> keys;
    keys.reserve(size_t(songs.size()));
    for (const SongEntity_c &s : std::as_const(songs))
        keys.push_back(keyOf(s, key));
    // Positions are sorted and not the songs, which keeps the swaps small and lets keys[x] go on
    // belonging to songs[x] throughout the sort.
    std::vector<qsizetype> index(keys.size());
    std::iota(index.begin(), index.end(), qsizetype(0));
    const bool desc = order == MySortOrder_e::Desc;
    std::stable_sort(index.begin(), index.end(), [&](qsizetype x, qsizetype y) {
        const int c = compareKeys(keys[size_t(x)], keys[size_t(y)], key);
        // Desc turns the test round instead of reversing the result: for equal songs c is 0, both
        // tests are false, and the stable sort keeps their order.
        return desc ? c > 0 : c < 0;
    });
    QList<SongEntity_c> sorted;
    sorted.reserve(songs.size());
    // Each position occurs once in the index, so no song is moved from twice.
    for (const qsizetype i : index)
        sorted << std::move(songs[i]);
    songs = std::move(sorted);
}
