#include "PlaylistLocalLibrary.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyFileDigest.h"
#include "MyJson.h"
#include "MyLocalSongInfo.h"
#include "MyLocalSongRow.h"
#include "MySongSort.h"
#include "MySrcFileOps_c.h"
#include "MyStackTrace.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "SrcStore.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <deque>

namespace {

// The result of digesting one file on a worker.
struct DigestResult {
    enum class Kind { Done, Missing, Failed } kind = Kind::Done;
    MyFileDigest_c digest;
    QString error;
};

DigestResult digestFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return DigestResult{DigestResult::Kind::Missing, {}, {}};
    try {
        return DigestResult{DigestResult::Kind::Done, MyFileDigest_c::ofFile(path), {}};
    } catch (...) {
        return DigestResult{DigestResult::Kind::Failed, {}, myErrorInfo(std::current_exception()).text};
    }
}

// A task that holds the values: run or destroyed, it lets them go where it runs.
template <typename... T>
std::function<void()> holding(T &&...values)
{
    return [... kept = std::move(values)] { ((void)kept, ...); };
}

// Lets a worker free what the GUI thread lets go of: thousands of songs take milliseconds.
// The task holds the only reference, so the values go with it, on the worker.
template <typename... T>
void freeOnWorker(T &&...values)
{
    QThreadPool::globalInstance()->start(holding(std::move(values)...));
}

bool hasMd5(const SongEntity_c &song)
{
    return !song.audio.isEmpty() && song.audio.first().info.hash_md5 && !song.audio.first().info.hash_md5->isEmpty();
}

} // namespace

PlaylistLocalLibrary::PlaylistLocalLibrary(QObject *parent)
    : QObject(parent)
    , m_config({}, {}, MyLocalFileFindType_e::BySoft, defaultLimitSize)
{
    m_localSongs.pid = PlaylistEntity_c::localSongsPid;
    m_localSongs.name = QStringLiteral("本地歌曲");
    m_localSongs.state = 200;
    m_localSongs.access = 200;
    m_localSongs.type = 101;
    m_localSongs.setSongs(std::nullopt);
    m_model = new PlaylistLocalSongsModel(&m_localSongs, this);
}

PlaylistLocalLibrary::~PlaylistLocalLibrary()
{
    // The scan's destructor stops its workers before the library they report to goes.
    delete m_scan.data();
    // A scan cut off leaves its staged rows (and the database's checkpoints held back).
    stopStaging();
}

const MyLogger &PlaylistLocalLibrary::mylog()
{
    static const MyLogger logger(QStringLiteral("PlaylistStore"));
    return logger;
}

qsizetype PlaylistLocalLibrary::indexOfSid(qint64 sid) const
{
    ensureSidIndex();
    return m_sidIndex.value(sid, -1);
}

void PlaylistLocalLibrary::ensureSidIndex() const
{
    if (!m_sidIndexValid) {
        m_sidIndex.clear();
        m_sidIndex.reserve(m_localSongs.song.size());
        for (qsizetype i = 0; i < m_localSongs.song.size(); ++i)
            m_sidIndex.insert(m_localSongs.song[i].sid, i);
        m_sidIndexValid = true;
    }
}

QString PlaylistLocalLibrary::cacheBasePath() const
{
    return MyStoreRegistry::has<SrcStore>() ? GlobalStore::src_s()->getCacheBasePath()
                                            : MySrcFileOps_c::getTempDirectory();
}

void PlaylistLocalLibrary::setLoading(bool on)
{
    m_isLoading = on;
    emit loadingChanged();
}

void PlaylistLocalLibrary::stopStaging()
{
    if (!std::exchange(m_staging, false))
        return;
    m_stagedSids.clear();
    if (DataBaseStore *db = GlobalStore::database_s())
        myDetach(db->localSong->dropStaged(), QStringLiteral("LocalSongEntityDB.dropStaged"), mylog());
}

void PlaylistLocalLibrary::setLibrarySongs(std::optional<QList<SongEntity_c>> songs)
{
    stopStaging();
    m_model->beginResetModel();
    retire(holding(std::exchange(m_localSongs.song, {}), std::exchange(m_rowText, {})));
    m_localSongs.setSongs(std::move(songs));
    ++m_revision;
    m_sidIndexValid = false;
    m_model->endResetModel();
}

void PlaylistLocalLibrary::retire(std::function<void()> holder)
{
    if (m_isLoading)
        m_retired.push_back(std::move(holder));
    else
        QThreadPool::globalInstance()->start(std::move(holder));
}

void PlaylistLocalLibrary::freeRetired()
{
    if (!m_retired.empty())
        QThreadPool::globalInstance()->start([held = std::exchange(m_retired, {})] { (void)held; });
}

void PlaylistLocalLibrary::notifySongs(const OnUpdate &onUpdate)
{
    if (onUpdate)
        onUpdate(m_localSongs.songAvailable ? std::optional<QList<SongEntity_c>>(m_localSongs.song) : std::nullopt);
    emit localSongsChanged();
}

// --- load ---------------------------------------------------------------------------------------

QCoro::Task<bool> PlaylistLocalLibrary::load_localSongs(SongHashCalcType_e hashType, bool reload, bool tryCache,
                                                        bool doScan, bool incrementScan, OnUpdate onUpdate,
                                                        OnSuccess onSuccess)
{
    QPointer<PlaylistLocalLibrary> self(this);
    while (m_isLoading) {
        // Another run is loading: wait for it and take its result, without a second walk. A scan
        // asked for while a load of the saved rows runs is not answered by that load: it runs once
        // the load ended (another caller may have started one meanwhile: it waits again).
        const bool thatScans = m_loadScans;
        const std::optional<bool> result = co_await qCoro(this, &PlaylistLocalLibrary::loadFinished,
                                                          std::chrono::milliseconds(-1));
        if (!self)
            co_return false;
        if (thatScans || !doScan) {
            notifySongs(onUpdate);
            co_return result.value_or(false);
        }
    }

    setLoading(true);
    m_loadScans = doScan;
    bool changed = false;
    bool result = false;
    try {
        result = co_await _load_localSongs(reload, doScan, incrementScan, onUpdate, &changed, tryCache);
        if (!self)
            co_return false;
        if (result) {
            // The rows do not depend on the order: they are written while the workers sort. The
            // save starts first, so that its category texts are not queued behind the sort's runs.
            std::optional<QCoro::Task<>> saving;
            if (changed && hashType == SongHashCalcType_e::None) {
                saving.emplace(saveLocalSonglist());
                changed = false;
            }
            const SortJob sorting = beginSort(m_config.type, m_config.order);
            if (saving)
                co_await std::move(*saving);
            co_await finishSort(sorting, onUpdate);
            if (!self)
                co_return false;
            // Not held through the digests, which may take minutes.
            freeRetired();
            if (hashType != SongHashCalcType_e::None) {
                const qsizetype read = co_await calcSongsHash(songsWithoutDigest(), hashType, onSuccess);
                if (!self)
                    co_return false;
                if (read > 0)
                    changed = true;
            }
        }
        if (changed)
            co_await saveLocalSonglist();
    } catch (...) {
        if (self) {
            setLoading(false);
            freeRetired();
            emit loadFinished(false);
        }
        throw;
    }
    if (!self)
        co_return false;
    setLoading(false);
    freeRetired();
    emit loadFinished(result);
    co_return result;
}

QCoro::Task<std::optional<QList<SongEntity_c>>> PlaylistLocalLibrary::loadForPlaylist(PlaylistEntity_c &playlist)
{
    QPointer<PlaylistLocalLibrary> self(this);
    const bool loaded = co_await load_localSongs(SongHashCalcType_e::None, false, true, false, false);
    if (!self || !loaded)
        co_return std::nullopt;
    playlist.setSongs(m_localSongs.song);
    // An lvalue of another type than the task's would be moved from by QCoro's return_value.
    co_return std::optional<QList<SongEntity_c>>(m_localSongs.song);
}

QCoro::Task<bool> PlaylistLocalLibrary::_load_localSongs(bool reload, bool doScan, bool incrementScan,
                                                         OnUpdate onUpdate, bool *changed, bool tryCache)
{
    QPointer<PlaylistLocalLibrary> self(this);
    if (!reload && m_localSongs.songAvailable)
        co_return true;
    if (!incrementScan) {
        m_expectedSongs = m_localSongs.song.size();
        setLibrarySongs(std::nullopt);
        notifySongs(onUpdate);
    }

    if (tryCache) {
        const QList<LocalSongEntityDB> rows = co_await GlobalStore::database_s()->localSong->findAll();
        // Decoding thousands of songs is a worker's job; the rows come in id order.
        // (GCC 12 destroys a lambda's captures twice when the lambda is a temporary of a co_await
        // expression: every future below is made in a statement of its own.)
        QFuture<QList<SongEntity_c>> decoding = QtConcurrent::run([rows] {
            const QList<std::optional<SongEntity_c>> decoded = QtConcurrent::blockingMapped(
                rows, [](const LocalSongEntityDB &row) { return row.data(); });
            QList<SongEntity_c> out;
            out.reserve(decoded.size());
            for (const std::optional<SongEntity_c> &song : decoded)
                if (song)
                    out << *song;
            return out;
        });
        QList<SongEntity_c> songs = co_await decoding;
        if (!self)
            co_return false;
        if (!songs.isEmpty()) {
            setLibrarySongs(std::move(songs));
            notifySongs(onUpdate);
            co_return true;
        }
    }
    if (!doScan)
        co_return false;

    MySongsCategory_c *categories[] = {&localSongsFloders, &localSongsArtists, &localSongsAlbums};
    if (incrementScan) {
        for (MySongsCategory_c *category : categories) {
            if (!category->isLoaded())
                co_await category->loadFloders(m_localSongs.song);
            if (!self)
                co_return false;
        }
    }
    // The three empty rows are queued now and written while the walk runs: the walk does not
    // need them, and waiting for the database would only delay it.
    std::vector<QCoro::Task<>> clearing;
    if (!incrementScan) {
        // The entries filed before are freed once the load ended, as the songs are.
        for (MySongsCategory_c *category : categories)
            retire(category->takeLoad());
        clearing.push_back(localSongsFloders.clear());
        clearing.push_back(localSongsArtists.clear());
        clearing.push_back(localSongsAlbums.clear());
        // Emptied now: their texts are written as the songs are filed, ready for the save.
        for (MySongsCategory_c *category : categories)
            category->keepText();
    }

    std::exception_ptr failure;
    try {
        const std::optional<QStringList> roots = filesDirectory ? filesDirectory() : MySrcFileOps_c::getFilesDirectory();
        if (!roots)
            co_return false;
        co_await walkFolders(*roots, onUpdate, incrementScan);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    for (QCoro::Task<> &cleared : clearing)
        co_await std::move(cleared);
    if (!self)
        co_return false;
    if (!failure) {
        // Written with the rows, which follow every scan.
        m_categoriesUnsaved = true;
        *changed = true;
        co_return true;
    }
    const MyErrorInfo info = myErrorInfo(failure);
    mylog().severe(MyLogItem(QStringLiteral("读取本地歌曲出错"),
                             QStringList{info.text,
                                         QStringLiteral("0: localSongs.length: %1").arg(m_localSongs.song.size()),
                                         m_config.toString()}));
    if (m_localSongs.song.isEmpty())
        co_return false;
    co_await saveCategories();
    *changed = true;
    co_return true;
}

QStringList PlaylistLocalLibrary::scanRoots(const QStringList &roots)
{
    QStringList cleaned;
    for (const QString &root : roots)
        if (!root.isEmpty())
            cleaned << QDir::cleanPath(root);
    QStringList out;
    for (qsizetype i = 0; i < cleaned.size(); ++i) {
        const QString &root = cleaned[i];
        bool reached = false;
        for (qsizetype j = 0; j < cleaned.size() && !reached; ++j) {
            const QString &other = cleaned[j];
            if (i == j)
                continue;
            if (other == root) {
                reached = j < i;
                continue;
            }
            if (!MyLocalScan_c::isSameOrInside(other, root))
                continue;
            // Reached only when the walk of `other` goes there: not below a skipped top-level entry.
            const QString top = root.mid(other.endsWith(u'/') ? other.size() : other.size() + 1).section(u'/', 0, 0);
            reached = !top.startsWith(u'.') && !top.startsWith(u'$');
        }
        if (!reached)
            out << root;
    }
    return out;
}

QCoro::Task<> PlaylistLocalLibrary::walkFolders(QStringList roots, OnUpdate onUpdate, bool incrementScan)
{
    MyLocalScanPlan_c plan;
    plan.filter = m_config;
    plan.ignorePaths = m_config.ignorePaths;
    plan.cacheBasePath = cacheBasePath();
    if (m_config.findType != MyLocalFileFindType_e::BySoft)
        co_return;   // the system's own file index: none on this platform, nothing is walked
    if (m_config.paths.isEmpty()) {
        plan.roots = scanRoots(roots);
    } else {
        for (const QString &path : std::as_const(m_config.paths))
            if (QFileInfo(path).isDir())
                plan.entries << path;
    }
    if (incrementScan) {
        plan.seen.reserve(m_localSongs.song.size());
        for (const SongEntity_c &song : std::as_const(m_localSongs.song))
            if (!song.audio.isEmpty() && !song.audio.first().src.isEmpty())
                plan.seen.insert(song.audio.first().src);
    }

    plan.takenSids.reserve(m_localSongs.song.size());
    for (const SongEntity_c &song : std::as_const(m_localSongs.song))
        plan.takenSids.insert(song.sid);

    QPointer<PlaylistLocalLibrary> self(this);
    auto *scan = new MyLocalScan_c(std::move(plan), scanReader, this);
    scan->batchSize = scanBatchSize;
    scan->batchMs = scanBatchMs;
    scan->filesPerTask = scanFilesPerTask;
    // The keys the categories file a song under are made on the reader threads:
    // derived = {artist key, album key, the artist key's parts...}.
    scan->onRead = [](MyLocalScanFound_c &found) {
        const QString artist = MySongsCategory_c::withoutSpaces(found.song.artist);
        found.derived = QStringList{artist, MySongsCategory_c::withoutSpaces(found.song.info.album)};
        if (!artist.isEmpty())
            found.derived << MySongsCategory_c::splitArtists(artist);
    };
    scan->onBatch = [this, onUpdate](QList<MyLocalScanFound_c> &&found) { addToLocalList(std::move(found), onUpdate); };
    // The configured order is sorted run by run as the songs come (the library's songs first).
    m_runs.reset();
    if (m_config.type != MyLocalFileSortType_e::Rand) {
        m_runs = std::make_shared<MySongRuns_c>(m_config.type, m_config.order);
        m_runs->add(m_localSongs.song, 0);
        m_runsRevision = m_revision;
    }
    m_scan = scan;
    stopStaging();
    if (DataBaseStore *db = GlobalStore::database_s()) {
        m_staging = true;
        myDetach(db->localSong->beginStaged(), QStringLiteral("LocalSongEntityDB.beginStaged"), mylog());
    }
    // A full rescan finds about as many songs as the library had: the lists and tables the batches
    // fill get their room at once, instead of growing (and rehashing) step by step on this thread.
    if (const qsizetype expected = std::exchange(m_expectedSongs, 0); expected > 0 && m_localSongs.song.isEmpty()) {
        m_localSongs.song.reserve(expected);
        if (m_rowText.isEmpty())
            m_rowText.reserve(expected);
        if (m_staging)
            m_stagedSids.reserve(expected);
        for (MySongsCategory_c *category : {&localSongsFloders, &localSongsArtists, &localSongsAlbums})
            category->reserve(expected);
    }
    emit scanStarted();
    scan->start();
    co_await qCoro(scan, &MyLocalScan_c::finished);
    if (self)
        scan->deleteLater();
}

void PlaylistLocalLibrary::addToLocalList(QList<MyLocalScanFound_c> found, const OnUpdate &onUpdate)
{
    if (found.isEmpty())
        return;
    const qsizetype first = m_localSongs.song.size();
    m_model->beginInsertRows({}, int(first), int(first + found.size() - 1));
    // An index made already is kept up to date below; none is made here: a full scan starts
    // without one, and the sort after it would drop it again.
    QList<std::pair<qint64, QByteArray>> staged;
    if (m_staging)
        staged.reserve(found.size());
    for (MyLocalScanFound_c &item : found) {
        // The scan's ids are fresh for the library it was started on.
        SongEntity_c &song = item.song;
        if (m_staging) {
            staged.emplace_back(song.sid, item.row);
            m_stagedSids.insert(song.sid);
        }
        m_rowText.insert(song.sid, std::move(item.row));
        localSongsFloders.addSong(song.sid, item.folderPath);
        if (item.derived.size() < 2)   // made by onRead
            item.derived = {MySongsCategory_c::withoutSpaces(song.artist), MySongsCategory_c::withoutSpaces(song.info.album)};
        const QStringList &keys = item.derived;
        const QString &artist = keys.at(0);
        if (!artist.isEmpty())
            localSongsArtists.addSong(song.sid, artist,
                                      keys.size() > 2 ? keys.sliced(2) : MySongsCategory_c::splitArtists(artist));
        const QString &album = keys.at(1);
        if (!album.isEmpty())
            localSongsAlbums.addSong(song.sid, album);
        if (m_sidIndexValid)
            m_sidIndex.insert(song.sid, m_localSongs.song.size());
        m_localSongs.song << std::move(song);
    }
    m_localSongs.song_num = m_localSongs.song.size();
    m_localSongs.songAvailable = true;
    if (m_runs && m_runsRevision == m_revision) {
        m_runs->add(m_localSongs.song, first);
        m_runsRevision = m_revision + 1;
    }
    ++m_revision;
    m_model->endInsertRows();
    if (!staged.isEmpty())
        myDetach(GlobalStore::database_s()->localSong->stageTexts(std::move(staged)),
                 QStringLiteral("LocalSongEntityDB.stage"), mylog());
    notifySongs(onUpdate);
}

QCoro::Task<> PlaylistLocalLibrary::saveCategories()
{
    // The three texts are made on workers; the writes are then queued together, in this order.
    QPointer<PlaylistLocalLibrary> self(this);
    QFuture<QString> folders = localSongsFloders.textOnWorker();
    QFuture<QString> artists = localSongsArtists.textOnWorker();
    QFuture<QString> albums = localSongsAlbums.textOnWorker();
    const QString foldersText = co_await folders;
    const QString artistsText = co_await artists;
    const QString albumsText = co_await albums;
    if (!self)
        co_return;
    SingletionDBManager &rows = *GlobalStore::database_s()->singletion;
    QCoro::Task<> a = rows.setValue(kIdFloders, foldersText);
    QCoro::Task<> b = rows.setValue(kIdArtists, artistsText);
    QCoro::Task<> c = rows.setValue(kIdAlbums, albumsText);
    co_await std::move(a);
    co_await std::move(b);
    co_await std::move(c);
}

QCoro::Task<> PlaylistLocalLibrary::saveLocalSonglist()
{
    const QList<SongEntity_c> songs = m_localSongs.song;
    // The rows' JSON is built on workers (a scanned song's was made by its reader); the GUI
    // thread only hands the lists over.
    QHash<qint64, QByteArray> made = std::exchange(m_rowText, {});
    // After a scan its rows are staged already: only the songs that changed since (or that the
    // scan did not find) are written, the songs gone are deleted, and the table is swapped in.
    // A save while the scan still runs gives the staging up and writes every row.
    const bool swap = m_staging && !(m_scan && !m_scan->isFinished());
    QSet<qint64> staged = swap ? m_stagedSids : QSet<qint64>();
    if (swap) {
        m_staging = false;
        m_stagedSids.clear();
    } else {
        stopStaging();
    }
    // Not const, as `made` and `staged`: they go to a worker at the end.
    auto rowsOf = [made](const QList<SongEntity_c> &list, const QSet<qint64> &kept) {
        // Written in id order, the rows fill the table's pages one after the other.
        QList<const SongEntity_c *> write;
        write.reserve(list.size());
        for (const SongEntity_c &song : list)
            if (!kept.contains(song.sid) || !made.contains(song.sid))
                write << &song;
        QList<LocalSongEntityDB> rows = QtConcurrent::blockingMapped<QList<LocalSongEntityDB>>(
            write, [&made](const SongEntity_c *song) {
                LocalSongEntityDB row;
                row.id = song->sid;
                const auto it = made.constFind(song->sid);
                row.updateData(it != made.cend() ? QString::fromUtf8(*it) : MyLocalSongRow_c::text(*song));
                return row;
            });
        std::sort(rows.begin(), rows.end(), [](const LocalSongEntityDB &a, const LocalSongEntityDB &b) { return a.id < b.id; });
        return rows;
    };
    // After a scan every song was staged with the text its reader made, and none went: then no
    // row is left to make and the swap is queued at once. (A song is written when it was not
    // staged or changed since, which took its text away.)
    QList<qint64> removed;
    qsizetype toWrite = songs.size();
    if (swap) {
        toWrite = 0;
        qsizetype stagedKept = 0;
        for (const SongEntity_c &song : songs) {
            const bool wasStaged = staged.contains(song.sid);
            stagedKept += wasStaged ? 1 : 0;
            if (!wasStaged || !made.contains(song.sid))
                ++toWrite;
        }
        // The staged songs no longer in the library.
        if (stagedKept != staged.size()) {
            QSet<qint64> gone = staged;
            for (const SongEntity_c &song : songs)
                gone.remove(song.sid);
            removed = gone.values();
        }
    }
    QFuture<QList<LocalSongEntityDB>> building;
    if (toWrite > 0)
        building = QtConcurrent::run(rowsOf, songs, staged);
    // Categories a scan filed are written with the rows, their texts made meanwhile.
    const bool withCategories = std::exchange(m_categoriesUnsaved, false);
    QFuture<QString> texts[3];
    if (withCategories) {
        texts[0] = localSongsFloders.textOnWorker();
        texts[1] = localSongsArtists.textOnWorker();
        texts[2] = localSongsAlbums.textOnWorker();
    }
    QList<LocalSongEntityDB> rows;
    if (toWrite > 0)
        rows = co_await building;
    DataBaseStore *db = GlobalStore::database_s();
    // The swap is queued first: the database swaps while the workers make the category texts.
    // The checkpoint of the staged rows waits for dropStaged, queued behind the category rows.
    std::optional<QCoro::Task<bool>> swapping;
    if (swap)
        swapping.emplace(db->localSong->replaceWithStaged(std::move(rows), removed, staged.size()));
    std::vector<QCoro::Task<>> categoryWrites;
    if (withCategories) {
        const qint64 ids[] = {kIdFloders, kIdArtists, kIdAlbums};
        for (int i = 0; i < 3; ++i) {
            const QString text = co_await texts[i];
            categoryWrites.push_back(db->singletion->setValue(ids[i], text));
        }
    }
    if (swapping) {
        myDetach(db->localSong->dropStaged(), QStringLiteral("LocalSongEntityDB.dropStaged"), mylog());
        const bool swapped = co_await std::move(*swapping);
        if (!swapped) {
            // A staged batch is missing: every row is written the usual way.
            mylog().warning(MyLogItem(QStringLiteral("staged local songs incomplete"), QStringList{}));
            QFuture<QList<LocalSongEntityDB>> all = QtConcurrent::run(rowsOf, songs, QSet<qint64>());
            rows = co_await all;
            QCoro::Task<QList<qint64>> written = db->localSong->replaceAll(std::move(rows));
            co_await std::move(written);
        }
    } else {
        QCoro::Task<QList<qint64>> written = db->localSong->replaceAll(std::move(rows));
        co_await std::move(written);
    }
    for (QCoro::Task<> &write : categoryWrites)
        co_await std::move(write);
    // The last references to thousands of row texts and ids, most likely: the save ends a scan.
    // (The songs stay the library's: the sort then moves them in place, without a copy.)
    retire(holding(std::move(rowsOf), std::move(made), std::move(staged)));
}

void PlaylistLocalLibrary::saveLocalSongsConfig()
{
    myDetach(GlobalStore::setSettingValue(kIdLocalSongsConfig, m_config.toString()),
             QStringLiteral("saveLocalSongsConfig"), mylog());
}

// --- sort and digests ---------------------------------------------------------------------------

PlaylistLocalLibrary::SortJob PlaylistLocalLibrary::beginSort(MyLocalFileSortType_e key, MySortOrder_e order)
{
    m_config.type = key;
    m_config.order = order;
    emit configChanged();
    saveLocalSongsConfig();
    SortJob job;
    job.revision = m_revision;
    job.key = key;
    job.order = order;
    // After a scan whose runs followed the list only their last merges are left.
    const std::shared_ptr<MySongRuns_c> runs = std::exchange(m_runs, {});
    if (runs && m_runsRevision == m_revision && runs->size() == m_localSongs.song.size() && runs->key() == key
        && runs->sortOrder() == order && !runs->mixed()) {
        job.presorted = true;
        job.positions = QtConcurrent::run([runs] { return runs->takeOrder(); });
        return job;
    }
    job.sorted = QtConcurrent::run([songs = m_localSongs.song, key, order]() mutable {
        MySongSort_c::sortSongs(songs, key, order);
        return songs;
    });
    return job;
}

QCoro::Task<> PlaylistLocalLibrary::finishSort(const SortJob &job, OnUpdate onUpdate)
{
    QPointer<PlaylistLocalLibrary> self(this);
    std::optional<QList<SongEntity_c>> sorted;
    std::vector<qsizetype> positions;
    if (job.presorted) {
        QFuture<std::vector<qsizetype>> future = job.positions;
        co_await qCoro(future).waitForFinished();
        positions = future.takeResult();
    } else {
        QFuture<QList<SongEntity_c>> future = job.sorted;
        co_await qCoro(future).waitForFinished();
        // Taken out of the future: its watcher, deleted later on this thread, must not hold the
        // last reference to the songs once the library let them go.
        sorted = future.takeResult();
    }
    if (!self)
        co_return;
    m_model->beginResetModel();
    if (job.revision != m_revision)   // the list changed while the worker sorted: sort what it is now
        MySongSort_c::sortSongs(m_localSongs.song, job.key, job.order);
    else if (sorted)
        freeOnWorker(std::exchange(m_localSongs.song, std::move(*sorted)));
    else   // the songs move into their places: none is copied
        MySongSort_c::reorder(m_localSongs.song, positions);
    ++m_revision;
    m_sidIndexValid = false;
    m_model->endResetModel();
    notifySongs(onUpdate);
}

QCoro::Task<> PlaylistLocalLibrary::setLocalSongSort(MyLocalFileSortType_e key, MySortOrder_e order,
                                                     OnUpdate onUpdate)
{
    const SortJob job = beginSort(key, order);
    co_await finishSort(job, std::move(onUpdate));
}

std::optional<MySrc_c<MySrcInfo_c>> PlaylistLocalLibrary::loadLocalSongIcon(const QString &cacheBasePath,
                                                                           const SongAudioSrc_c &audioSrc)
{
    try {
        if (audioSrc.src.isEmpty() || !QFileInfo(audioSrc.src).isFile())
            return std::nullopt;
        MyLocalSongTags_c tags;
        MyLocalSongInfo_c::readTags(audioSrc.src, tags);
        if (tags.cover.isEmpty())
            return std::nullopt;
        MySrc_c<MySrcInfo_c> icon = MySrcFileOps_c::getAudioIconLocalCacheId(audioSrc);
        if (!MySrcFileOps_c::writeTemp(tags.cover, icon.src, cacheBasePath, true))
            return std::nullopt;
        return icon;
    } catch (...) {
        return std::nullopt;
    }
}

QList<qint64> PlaylistLocalLibrary::songsWithoutDigest() const
{
    QList<qint64> sids;
    for (const SongEntity_c &song : m_localSongs.song)
        if (!song.audio.isEmpty() && !song.audio.first().src.isEmpty() && !hasMd5(song))
            sids << song.sid;
    return sids;
}

QCoro::Task<qsizetype> PlaylistLocalLibrary::calcSongsHash(QList<qint64> sids, SongHashCalcType_e mode,
                                                           OnSuccess onSuccess)
{
    if (sids.isEmpty() || mode == SongHashCalcType_e::None)
        co_return 0;
    QPointer<PlaylistLocalLibrary> self(this);
    DataBaseStore *db = GlobalStore::database_s();

    struct Item {
        qint64 sid;
        QString path;
    };
    QList<Item> items;
    for (const qint64 sid : std::as_const(sids)) {
        const qsizetype i = indexOfSid(sid);
        if (i >= 0 && !m_localSongs.song[i].audio.isEmpty())
            items << Item{sid, m_localSongs.song[i].audio.first().src};
    }
    // Writes the digests into the first audio source of the library's song of that sid.
    const auto apply = [this](qint64 sid, const QString &md5, const QString &sha1) {
        const qsizetype i = indexOfSid(sid);
        if (i < 0 || m_localSongs.song[i].audio.isEmpty())
            return;
        SongAudioSrcInfo_c &info = m_localSongs.song[i].audio.first().info;
        m_rowText.remove(sid);
        info.hash_md5 = md5;
        info.hash_sha1 = sha1;
        const QModelIndex row = m_model->index(int(i));
        emit m_model->dataChanged(row, row, {PlaylistLocalSongsModel::HasMd5Role});
    };

    QList<Item> work;
    if (mode == SongHashCalcType_e::Increment) {
        QStringList paths;
        for (const Item &item : std::as_const(items))
            paths << item.path;
        const QList<std::optional<SongHashEntityDB>> known = co_await db->songHash->findByPath(paths);
        if (!self)
            co_return 0;
        for (qsizetype k = 0; k < items.size(); ++k) {
            const std::optional<SongHashEntityDB> &row = known.value(k);
            if (row)
                apply(items[k].sid, row->hash1, row->hash2);
            else
                work << items[k];
        }
    } else {
        work = items;
    }

    const qsizetype total = work.size();
    const qsizetype parallel = hashParallel > 0 ? hashParallel : std::max(1, QThread::idealThreadCount());
    std::deque<QFuture<DigestResult>> running;
    qsizetype started = 0;
    qsizetype count = 0;
    QList<SongHashEntityDB> rows;
    const auto writeRows = [&rows, db] {
        if (rows.isEmpty())
            return;
        myDetach(db->songHash->sets(std::move(rows)), QStringLiteral("SongHashDB.sets"), mylog());
        rows = {};
    };
    for (qsizetype k = 0; k < total; ++k) {
        while (started < total && qsizetype(running.size()) < parallel) {
            const QString path = work[started++].path;
            running.push_back(QtConcurrent::run([path] { return digestFile(path); }));
        }
        QFuture<DigestResult> next = std::move(running.front());
        running.pop_front();
        const DigestResult result = co_await next;
        if (!self)
            co_return count;
        const Item &item = work[k];
        if (result.kind == DigestResult::Kind::Missing)
            continue;
        if (result.kind == DigestResult::Kind::Failed) {
            mylog().severe(MyLogItem(QStringLiteral("PlaylistStore.calcSongsHash 计算文件hash出错"),
                                     QStringList{item.path, result.error}));
            continue;
        }
        apply(item.sid, result.digest.md5, result.digest.sha1);
        rows << SongHashEntityDB::fromCreate(result.digest.md5, result.digest.sha1, item.path);
        if (rows.size() >= 256)
            writeRows();
        if (onSuccess)
            onSuccess(k + 1, total);
        ++count;
    }
    writeRows();
    co_return count;
}

// --- the loads of the views -----------------------------------------------------------------

QCoro::Task<bool> PlaylistLocalLibrary::loadSongs(LoadLocalSongsType_e type, OnUpdate onUpdate)
{
    QPointer<PlaylistLocalLibrary> self(this);
    switch (type) {
    case LoadLocalSongsType_e::ShowPopupScan:
        co_return false;
    case LoadLocalSongsType_e::TryLoadCache: {
        if (songAvailable() && !m_isLoading) {
            notifySongs(onUpdate);
            co_return true;
        }
        ++m_tipLoads;
        setTipString(MyViewStr_e::tip_loading_localSongs());
        bool result = false;
        std::exception_ptr failure;
        try {
            result = co_await load_localSongs(SongHashCalcType_e::None, false, true, false, false, onUpdate);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return false;
        --m_tipLoads;
        if (failure) {
            mylog().severe(MyLogItem(MyViewStr_e::log_load_local_songs_faild(),
                                     QStringList{myErrorInfo(failure).text}));
            showTip(MyViewStr_e::tip_loadError_localSongs());
            co_return false;
        }
        // A scan that ended meanwhile keeps its own tip ("扫描完成" …).
        if (m_tipLoads == 0 && m_tipString == MyViewStr_e::tip_loading_localSongs()) {
            setTipString(QString());
            showTip(QString());
        }
        co_return result;
    }
    case LoadLocalSongsType_e::AutoScan: {
        ++m_tipLoads;
        setTipString(MyViewStr_e::tip_loading_localSongs());
        const SongHashCalcType_e mode = m_config.calcHashType == SongHashCalcType_e::All ? SongHashCalcType_e::Increment
                                                                                        : m_config.calcHashType;
        bool result = false;
        std::exception_ptr failure;
        try {
            result = co_await load_localSongs(mode, true, false, true, true, onUpdate);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return false;
        --m_tipLoads;
        setTipString(QString());
        showTip(result ? MyViewStr_e::tip_loadSucc_localSongs() : MyViewStr_e::tip_loadError_localSongs());
        if (failure)
            std::rethrow_exception(failure);
        co_return result;
    }
    }
    co_return false;
}

void PlaylistLocalLibrary::scheduleStartupScan(int delayMs)
{
    QTimer::singleShot(delayMs, this, [this] {
        myDetach([](QPointer<PlaylistLocalLibrary> self) -> QCoro::Task<> {
            try {
                co_await self->loadSongs(LoadLocalSongsType_e::TryLoadCache);
                if (self)
                    co_await self->loadSongs(LoadLocalSongsType_e::AutoScan);
            } catch (...) {
                mylog().severe(MyLogItem(QStringLiteral("启动自动扫描本地歌曲出错"),
                                         QStringList{myErrorInfo(std::current_exception()).text}));
            }
        }(QPointer<PlaylistLocalLibrary>(this)),
                 QStringLiteral("startup scan"), mylog());
    });
}

void PlaylistLocalLibrary::setTipString(const QString &text)
{
    if (m_tipString == text)
        return;
    m_tipString = text;
    emit tipStringChanged();
}

void PlaylistLocalLibrary::showTip(const QString &text)
{
    setTipString(text);
    const quint64 serial = ++m_tipSerial;
    QTimer::singleShot(tipClearMs, this, [this, serial] {
        if (serial == m_tipSerial && m_tipLoads == 0)
            setTipString(QString());
    });
}

// --- configuration --------------------------------------------------------------------------

std::optional<MyLocalFileConfig_c> PlaylistLocalLibrary::configFromStored(const QString &text)
{
    const ordered_json json = parseJsonOrDiscard(text);
    if (!json.is_object())
        return std::nullopt;
    try {
        MyLocalFileConfig_c config = MyLocalFileConfig_c::fromJson(json);
        config.setFileEXT(MyLocalFileConfig_c::defaultFileEXT());
        return config;
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("Json 解析失败"), QStringList{info.text, text}));
        return std::nullopt;
    }
}

MyLocalFileConfig_c PlaylistLocalLibrary::startConfig(const std::optional<QString> &stored)
{
    if (stored)
        if (std::optional<MyLocalFileConfig_c> config = configFromStored(*stored))
            return *config;
    return MyLocalFileConfig_c({}, {}, MyLocalFileFindType_e::BySoft, defaultLimitSize);
}

void PlaylistLocalLibrary::setLocalSongsConfig(MyLocalFileConfig_c config)
{
    m_config = std::move(config);
    emit configChanged();
}

void PlaylistLocalLibrary::setScanPaths(QStringList paths)
{
    m_config.paths = std::move(paths);
    emit configChanged();
}

void PlaylistLocalLibrary::setIgnorePaths(QStringList paths)
{
    m_config.ignorePaths = std::move(paths);
    emit configChanged();
}

void PlaylistLocalLibrary::addIgnorePath(const QString &path)
{
    if (path.isEmpty() || m_config.ignorePaths.contains(path))
        return;
    m_config.ignorePaths << path;
    emit configChanged();
}

void PlaylistLocalLibrary::setScanOptions(bool limitSizeOn, MyLocalFileFindType_e findType,
                                          SongHashCalcType_e hashType)
{
    m_config.limitSize = limitSizeOn ? defaultLimitSize : -1;
    m_config.findType = findType;
    m_config.calcHashType = hashType;
    emit configChanged();
}

// --- changes by the views -------------------------------------------------------------------

bool PlaylistLocalLibrary::removeFirstSongByAudio(const QList<SongAudioSrc_c> &audio)
{
    for (qsizetype i = 0; i < m_localSongs.song.size(); ++i) {
        if (!PlaylistEntity_c::contrastSongAudio(m_localSongs.song[i].audio, audio))
            continue;
        m_model->beginRemoveRows({}, int(i), int(i));
        m_rowText.remove(m_localSongs.song[i].sid);
        m_localSongs.song.removeAt(i);
        m_localSongs.song_num = m_localSongs.song.size();
        ++m_revision;
        m_sidIndexValid = false;
        m_model->endRemoveRows();
        emit localSongsChanged();
        return true;
    }
    return false;
}

void PlaylistLocalLibrary::clearLoadCategories()
{
    localSongsFloders.clearLoad();
    localSongsArtists.clearLoad();
    localSongsAlbums.clearLoad();
}
