#include "MySongSort.h"

#include "MyGlobalUtil_c.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <deque>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

int compareOptional(const std::optional<qint64> &a, const std::optional<qint64> &b)
{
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

// Where the first k elements of the stable merge of a and b (a's elements first among equals)
// end in a: they are a[0, i) and b[0, k - i).
template <typename It, typename Less>
size_t mergeCut(It a, size_t na, It b, size_t nb, size_t k, const Less &less)
{
    size_t lo = k > nb ? k - nb : 0, hi = std::min(k, na);
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        // b[k - mid - 1] goes before a[mid] only when it is less: then fewer of a are taken.
        if (less(*(b + qsizetype(k - mid - 1)), *(a + qsizetype(mid))))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// A stable sort of the indices. A long list is cut into runs sorted on the thread pool at once,
// then merged pairwise (the left run's elements first among equals): the same order as one
// stable sort, in a fraction of its time. Each merge is cut into pieces of its output for the
// pool as well, so that the last merges do not run on one thread. prepare(begin, end) is called
// for the indices [begin, end) before any of them is compared (on the pool for a long list).
template <typename Less, typename Prepare>
void sortStable(std::vector<qsizetype> &index, const Less &less, const Prepare &prepare)
{
    constexpr size_t minRun = 1024;
    const size_t n = index.size();
    const size_t threads = size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
    const size_t runs = std::min(threads, n / minRun);
    if (runs < 2) {
        prepare(size_t(0), n);
        std::stable_sort(index.begin(), index.end(), less);
        return;
    }
    std::vector<std::pair<size_t, size_t>> bounds;   // [begin, end) of each run
    for (size_t r = 0; r < runs; ++r)
        bounds.emplace_back(n * r / runs, n * (r + 1) / runs);
    QtConcurrent::blockingMap(bounds, [&index, &less, &prepare](const std::pair<size_t, size_t> &run) {
        prepare(run.first, run.second);
        std::stable_sort(index.begin() + qsizetype(run.first), index.begin() + qsizetype(run.second), less);
    });
    std::vector<qsizetype> buffer(n);
    while (bounds.size() > 1) {
        std::vector<std::pair<size_t, size_t>> merged;
        // A piece of one merge: [from, to) of its output, which spans [begin, end) with the left
        // run [begin, middle).
        struct Piece {
            size_t begin, middle, end, from, to;
        };
        std::vector<Piece> pieces;
        const size_t pairs = (bounds.size() + 1) / 2;
        const size_t perPair = std::max<size_t>(1, threads / pairs);
        for (size_t i = 0; i < bounds.size(); i += 2) {
            const size_t begin = bounds[i].first, middle = bounds[i].second;
            const size_t end = i + 1 < bounds.size() ? bounds[i + 1].second : middle;   // an odd run out is copied
            merged.emplace_back(begin, end);
            for (size_t p = 0; p < perPair; ++p)
                pieces.push_back({begin, middle, end, begin + (end - begin) * p / perPair,
                                  begin + (end - begin) * (p + 1) / perPair});
        }
        QtConcurrent::blockingMap(pieces, [&index, &buffer, &less](const Piece &p) {
            const auto at = [](std::vector<qsizetype> &v, size_t i) { return v.begin() + qsizetype(i); };
            const size_t na = p.middle - p.begin, nb = p.end - p.middle;
            const size_t i0 = mergeCut(at(index, p.begin), na, at(index, p.middle), nb, p.from - p.begin, less);
            const size_t i1 = mergeCut(at(index, p.begin), na, at(index, p.middle), nb, p.to - p.begin, less);
            const size_t j0 = p.from - p.begin - i0, j1 = p.to - p.begin - i1;
            std::merge(at(index, p.begin + i0), at(index, p.begin + i1), at(index, p.middle + j0),
                       at(index, p.middle + j1), at(buffer, p.from), less);
        });
        index.swap(buffer);
        bounds = std::move(merged);
    }
}

// A shared list at least this long is copied on the pool.
constexpr size_t copiedOnPool = 4096;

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
        shuffle(songs, random);
        return;
    }
    const size_t n = size_t(songs.size());
    const bool detached = songs.isDetached();
    // A shared list's songs are copied into a list of their own: its room is made (the system
    // clears thousands of pages for it) on the pool while the songs are sorted.
    QList<SongEntity_c> sorted;
    QFuture<void> room;
    if (!detached && n >= copiedOnPool)
        room = QtConcurrent::run([&sorted, n] { sorted.resize(qsizetype(n)); });
    // The keys are taken on the pool too, each run's before it is sorted; but file names mixed
    // with names are no consistent order (a song may come before another by name and after it by
    // file name): only the one sort decides that order, as it always did.
    std::vector<SortKey> keys(n);
    const SongEntity_c *in = std::as_const(songs).constData();
    const auto takeKeys = [&keys, in, key](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            keys[i] = keyOf(in[i], key);
    };
    std::vector<qsizetype> index(n);
    std::iota(index.begin(), index.end(), qsizetype(0));
    const bool desc = order == MySortOrder_e::Desc;
    const auto less = [&](qsizetype x, qsizetype y) {
        const int c = compareKeys(keys[size_t(x)], keys[size_t(y)], key);
        return desc ? c > 0 : c < 0;
    };
    if (key == MyLocalFileSortType_e::FileName) {
        takeKeys(0, n);
        const bool mixed = std::adjacent_find(keys.cbegin(), keys.cend(), [](const SortKey &a, const SortKey &b) {
                               return a.hasFileName != b.hasFileName;
                           }) != keys.cend();
        if (mixed)
            std::stable_sort(index.begin(), index.end(), less);
        else
            sortStable(index, less, [](size_t, size_t) {});
    } else {
        sortStable(index, less, takeKeys);
    }
    if (detached) {
        sorted.reserve(songs.size());
        for (const qsizetype i : index)
            sorted << std::move(songs[i]);
    } else if (n < copiedOnPool) {   // shared with its owner: copied once, not copied whole and then moved
        sorted.reserve(songs.size());
        for (const qsizetype i : index)
            sorted << in[i];
    } else {
        // Thousands of copies are shared out among the pool, each into its place.
        room.waitForFinished();
        SongEntity_c *out = sorted.data();
        const size_t pieces = size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
        std::vector<std::pair<size_t, size_t>> ranges;
        for (size_t p = 0; p < pieces; ++p)
            ranges.emplace_back(n * p / pieces, n * (p + 1) / pieces);
        QtConcurrent::blockingMap(ranges, [out, in, &index](const std::pair<size_t, size_t> &range) {
            for (size_t k = range.first; k < range.second; ++k)
                out[k] = in[index[k]];
        });
    }
    songs = std::move(sorted);
}

void MySongSort_c::reorder(QList<SongEntity_c> &songs, const std::vector<qsizetype> &order)
{
    // Cycle by cycle: each song is moved once, and one more for each cycle; nothing is allocated
    // but the marks.
    SongEntity_c *at = songs.data();
    std::vector<bool> placed(order.size());
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start])
            continue;
        placed[start] = true;
        if (size_t(order[start]) == start)
            continue;
        SongEntity_c held = std::move(at[start]);
        size_t to = start;
        for (size_t from = size_t(order[to]); from != start; from = size_t(order[to])) {
            at[to] = std::move(at[from]);
            placed[from] = true;
            to = from;
        }
        at[to] = std::move(held);
    }
}

// --- runs ----------------------------------------------------------------------------------------

struct MySongRuns_c::State {
    struct Item {
        qsizetype position;
        SortKey key;
    };
    using Run = std::vector<Item>;

    MyLocalFileSortType_e key;
    bool desc;
    QMutex mutex;
    QWaitCondition idle;
    std::deque<Run> queued;   // added, not yet sorted
    // Sorted runs in list order, each merged with the one after it once that is as long.
    std::vector<Run> stack;
    bool scheduled = false;   // a worker was started and has not begun
    bool running = false;     // a worker sorts and merges: it alone touches the stack
    bool closed = false;      // takeOrder began: workers started since do nothing

    bool less(const Item &a, const Item &b) const
    {
        const int c = compareKeys(a.key, b.key, key);
        return desc ? c > 0 : c < 0;
    }
    // The left run's songs first among equals, as a stable sort keeps them.
    void mergeTop()
    {
        Run right = std::move(stack.back());
        stack.pop_back();
        Run &left = stack.back();
        Run out;
        out.reserve(left.size() + right.size());
        std::merge(std::make_move_iterator(left.begin()), std::make_move_iterator(left.end()),
                   std::make_move_iterator(right.begin()), std::make_move_iterator(right.end()),
                   std::back_inserter(out), [this](const Item &a, const Item &b) { return less(a, b); });
        left = std::move(out);
    }
    void push(Run run)
    {
        std::stable_sort(run.begin(), run.end(), [this](const Item &a, const Item &b) { return less(a, b); });
        stack.push_back(std::move(run));
        while (stack.size() > 1 && stack[stack.size() - 2].size() <= stack.back().size())
            mergeTop();
    }
    // On the pool: sorts and merges the runs queued, until none is left.
    void drain()
    {
        QMutexLocker lock(&mutex);
        scheduled = false;
        if (closed || running)
            return;
        running = true;
        while (!queued.empty()) {
            Run run = std::move(queued.front());
            queued.pop_front();
            lock.unlock();
            push(std::move(run));
            lock.relock();
        }
        running = false;
        idle.wakeAll();
    }
};

MySongRuns_c::MySongRuns_c(MyLocalFileSortType_e key, MySortOrder_e order)
    : m_key(key)
    , m_order(order)
    , m_state(std::make_shared<State>())
{
    m_state->key = key;
    m_state->desc = order == MySortOrder_e::Desc;
}

// Workers still running keep the state; they end on their own.
MySongRuns_c::~MySongRuns_c() = default;

void MySongRuns_c::add(const QList<SongEntity_c> &songs, qsizetype from)
{
    if (from >= songs.size())
        return;
    State::Run run;
    run.reserve(size_t(songs.size() - from));
    for (qsizetype i = from; i < songs.size(); ++i) {
        run.push_back(State::Item{m_size++, keyOf(songs[i], m_key)});
        const bool fileName = run.back().key.hasFileName;
        if (!m_fileNames)
            m_fileNames = fileName;
        else if (*m_fileNames != fileName)
            m_mixed = true;
    }
    QMutexLocker lock(&m_state->mutex);
    m_state->queued.push_back(std::move(run));
    if (m_state->running || m_state->scheduled)
        return;
    m_state->scheduled = true;
    QThreadPool::globalInstance()->start([state = m_state] { state->drain(); });
}

std::vector<qsizetype> MySongRuns_c::takeOrder()
{
    State &s = *m_state;
    QMutexLocker lock(&s.mutex);
    s.closed = true;
    while (s.running)
        s.idle.wait(&s.mutex);
    lock.unlock();
    // No worker touches the runs any more: what is left is done here.
    while (!s.queued.empty()) {
        State::Run run = std::move(s.queued.front());
        s.queued.pop_front();
        s.push(std::move(run));
    }
    while (s.stack.size() > 1)
        s.mergeTop();
    std::vector<qsizetype> order;
    if (!s.stack.empty()) {
        order.reserve(s.stack.front().size());
        for (const State::Item &item : s.stack.front())
            order.push_back(item.position);
        s.stack.clear();
    }
    return order;
}
