/*
 * Finds the lyric files on this machine and holds them as a sorted list of records.
 * load_localLyric is the entry: it lets one load run at a time, has loadInline fill the list from
 * the database or by scan(), sorts it with setLocalLyricSort and then starts saveRows if a scan
 * ran. Batches of a scan arrive in addFound while scan() waits for the walk to end. After a wait,
 * the coroutines check a guarded pointer to this object before they touch its members, since the
 * object may be gone by then.
 */
#include "LyricLocalLibrary.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MySongSort.h"
#include "MySrcFileOps_c.h"
#include "MyStackTrace.h"
#include "MyTask.h"
#include "PlaylistLocalLibrary.h"
#include "SettingStore.h"
#include "SingletionDBManager.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QtConcurrent/QtConcurrentRun>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace {

const MyLogger &mylog() { return LyricStore::mylog(); }

MyLocalFileConfig_c defaultConfig()
{
    return MyLocalFileConfig_c({}, {}, MyLocalFileFindType_e::BySoft, -1, QStringList{QStringLiteral("\\.lrc")});
}

// -1, 0 or 1 by key; records without a time first.
int compareOpt(const std::optional<qint64> &a, const std::optional<qint64> &b)
{
    // Two records without a time are equal here, so the dereferences below are reached only when
    // both have one.
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    return *a < *b ? -1 : 1;
}

int compareBy(const LyricEntity_c &a, const LyricEntity_c &b, MyLocalFileSortType_e type)
{
    switch (type) {
    case MyLocalFileSortType_e::Name: return a.name.compare(b.name);
    case MyLocalFileSortType_e::Artist: return a.artist.compare(b.artist);
    case MyLocalFileSortType_e::CreatedTime: return compareOpt(a.created_time, b.created_time);
    case MyLocalFileSortType_e::ChangedTime: return compareOpt(a.lasted_time, b.lasted_time);
    // A key not listed makes all records equal, and the stable sort then leaves the list as it
    // stands.
    default: return 0;
    }
}

} // namespace

LyricLocalLibrary::LyricLocalLibrary(LyricStore *store)
    : QObject(store)
    , m_store(store)
    , m_config(defaultConfig())
{
}

LyricLocalLibrary::~LyricLocalLibrary()
{
    delete m_scan;   // stops its walk and waits for the files being read
}

void LyricLocalLibrary::applyStoredConfig(const QString &text)
{
    m_config = MyLocalFileConfig_c::fromJsonStr(text);
    // Set after reading, so an extension in the stored text has no effect on the scan.
    m_config.setFileEXT(QStringList{QStringLiteral("\\.lrc")});
    m_store->update();
}

void LyricLocalLibrary::save_localLyricConfig()
{
    // Without a database store the configuration lives in memory only. The write is detached:
    // callers do not wait for it.
    if (MyStoreRegistry::has<DataBaseStore>())
        myDetach(GlobalStore::database_s()->singletion->setValue(LyricStore::kIdLocalLyricConfig, m_config.toString()),
                 QStringLiteral("save the lyric scan configuration"), mylog());
}

void LyricLocalLibrary::notify(const Callback &callback, bool emptied)
{
    // The callback gets a pointer to the member list itself, not a copy, and hears of the change
    // before the signal does. A callback that keeps the list for later must copy it, because the
    // next batch, sort or load changes it.
    if (callback)
        callback(emptied ? nullptr : &m_localLyrics);
    emit localLyricsChanged();
    m_store->update();
}

QCoro::Task<bool> LyricLocalLibrary::load_localLyric(bool doFlush, Callback callback, bool useCache)
{
    QPointer<LyricLocalLibrary> self(this);
    if (m_isLoading) {
        // A loop, because loadingChanged is emitted at the start of a load as well as at its end:
        // waking up does not prove that the load is over.
        while (self && m_isLoading)
            co_await qCoro(this, &LyricLocalLibrary::loadingChanged);
        co_return false;
    }
    // Set before the first wait, so that a second call made meanwhile sees it and takes the branch
    // above.
    m_isLoading = true;
    emit loadingChanged();
    bool loaded = false;
    try {
        loaded = co_await loadInline(doFlush, callback, useCache);
        // Sorting also stores the key and order again and notifies the callback once more, now
        // with the final order.
        if (self && loaded)
            co_await setLocalLyricSort(m_config.type, m_config.order, callback);
        // The exchange clears the flag, and saveRows raises m_savesRunning before its first wait,
        // so savingRows() stays true without a gap in the event loop. Rows read from the database
        // leave the flag false and are not written back.
        if (self && std::exchange(m_rowsToSave, false))   // what a scan found, in its order
            myDetach(saveRows(), QStringLiteral("save the local lyrics"), mylog());
    } catch (...) {
        mylog().severe(MyLogItem(QStringLiteral("读取本地歌词出错"), QStringList{myErrorInfo(std::current_exception()).text}));
    }
    if (!self)
        co_return false;
    // Reached after an exception too, since the catch above only logs. If the flag stayed set,
    // each later load would wait for an end that does not come.
    m_isLoading = false;
    emit loadingChanged();
    co_return loaded;
}

QCoro::Task<bool> LyricLocalLibrary::loadInline(bool doFlush, Callback callback, bool useCache)
{
    // A list that is already loaded counts as a success and is sorted again by the caller.
    if (!doFlush && m_isLoaded)
        co_return true;
    QPointer<LyricLocalLibrary> self(this);
    m_localLyrics.clear();
    m_paths.clear();
    m_isLoaded = false;
    // Tells the views of the empty list before the slow part, so that they do not show the old
    // rows during the load.
    notify(callback, true);
    if (useCache && MyStoreRegistry::has<DataBaseStore>()) {
        while (self && m_savesRunning > 0)   // the rows a scan just found, not those before it
            co_await qCoro(this, &LyricLocalLibrary::rowsSaved);
        if (!self)
            co_return false;
        const QList<LocalLyricEntityDB> rows = co_await GlobalStore::database_s()->localLyric->findAll();
        if (!self)
            co_return false;
        QList<LyricEntity_c> records;
        for (const LocalLyricEntityDB &row : rows)
            if (row.info.data && !row.info.data->isEmpty())
                records << LyricEntity_c::fromJsonStr(*row.info.data);
        // A database without usable rows is not an answer: control goes on to the scan below.
        if (!records.isEmpty()) {
            m_localLyrics = std::move(records);
            m_paths.clear();
            m_isLoaded = true;
            notify(callback);
            co_return true;
        }
    }
    if (MyStoreRegistry::has<SettingStore>()) {
        const bool granted = co_await GlobalStore::setting_s()->requestPermission(MySystemPermission_e::SystemStorage);
        if (!self || !granted)
            co_return false;
    }
    co_return co_await scan(callback);
}

std::optional<SongEntity_c> LyricLocalLibrary::readFile(const QStringList &pathAndBase)
{
    // One status read, its time as it is: QFileInfo's local date would cost a time-zone lookup
    // per file. The walk gives clean absolute paths.
    const QString path = pathAndBase.value(0);
    struct stat status {};
    // Folders, devices and files that have vanished since the walk saw them give no record.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // For "/m/a.b/song.lrc" the last slash is at 6 and the last dot at 11, so 4 characters from 7
    // give "song". For "/m/a.b/song" the dot lies before the slash, and -1 takes the whole rest.
    SongEntity_c song{.name = path.mid(slash + 1, dot > slash ? dot - slash - 1 : -1)};
    // Whole milliseconds: 1700000000 s and 250000000 ns become 1700000000250.
    song.info.lasted_time = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    SongAudioSrc_c src(path);
    src.info.type = MySrcType_e::Local;
    song.audio = {src};
    return song;
}

QCoro::Task<bool> LyricLocalLibrary::scan(Callback callback)
{
    QPointer<LyricLocalLibrary> self(this);
    try {
        const std::optional<QStringList> roots = filesDirectory ? filesDirectory() : MySrcFileOps_c::getFilesDirectory();
        if (!roots)
            co_return false;
        // With another find type the walk is skipped, and the scan ends as loaded with an empty
        // list.
        if (m_config.findType == MyLocalFileFindType_e::BySoft) {
            MyLocalScanPlan_c plan;
            plan.filter = m_config;
            plan.withRows = false;
            if (m_config.paths.isEmpty()) {
                plan.roots = PlaylistLocalLibrary::scanRoots(*roots);
            } else {
                // Folders that no longer exist are left out of the plan; the configuration keeps
                // them.
                for (const QString &path : std::as_const(m_config.paths))
                    if (QFileInfo(path).isDir())
                        plan.entries << path;
            }
            auto *walk = new MyLocalScan_c(std::move(plan), &LyricLocalLibrary::readFile, this);
            // Set before start(), so that the first batch already has a receiver.
            walk->onBatch = [this, callback](QList<MyLocalScanFound_c> &&found) { addFound(std::move(found), callback); };
            m_scan = walk;
            walk->start();
            co_await qCoro(walk, &MyLocalScan_c::finished);
            // The destructor deletes the walk itself, so the walk may be touched again only after
            // this check.
            if (!self)
                co_return false;
            walk->deleteLater();
        }
    } catch (...) {
        mylog().severe(MyLogItem(QStringLiteral("读取本地歌词出错"),
                                 QStringList{myErrorInfo(std::current_exception()).text,
                                             QStringLiteral("localLyrics.length: %1").arg(m_localLyrics.size()),
                                             m_config.toString()}));
        // An error part way keeps what was found: a list with records counts as loaded and will be
        // saved, an empty one as a failure.
        if (!self || m_localLyrics.isEmpty())
            co_return false;
    }
    m_isLoaded = true;
    m_rowsToSave = true;
    co_return true;
}

// Turns a batch of found files into records, appends those with new paths and notifies once for
// the batch.
void LyricLocalLibrary::addFound(QList<MyLocalScanFound_c> &&found, const Callback &callback)
{
    // addItem's rule (one record per path) by a set: a scan of thousands of files would
    // otherwise compare each new path with every record before it.
    if (m_paths.isEmpty())
        for (const LyricEntity_c &r : std::as_const(m_localLyrics))
            m_paths.insert(r.src_info.src_position.value_or(QString()));
    for (const MyLocalScanFound_c &f : found) {
        LyricEntity_c r;
        // Numbered by the list's size, so the third record gets the base plus 2. A duplicate path
        // uses up no number, because the list does not grow.
        r.lrcid = LyricEntity_c::localLrcidBase + m_localLyrics.size();
        r.name = f.song.name;
        r.depict = f.song.audio.value(0).src;
        r.state = 200;
        r.type = LyricEntity_c::typeLocalFile;
        r.infoAvailable = true;
        r.lasted_time = f.song.info.lasted_time;
        r.src_info = LyricSrcInfo_c{MySrcType_e::Local, r.depict};
        if (!m_paths.contains(r.depict)) {
            // The path goes into the set before the record is moved into the list, since the move
            // may leave r.depict empty.
            m_paths.insert(r.depict);
            m_localLyrics << std::move(r);
        }
    }
    notify(callback);
}

QCoro::Task<> LyricLocalLibrary::saveRows()
{
    if (!MyStoreRegistry::has<DataBaseStore>())
        co_return;
    // Tens of thousands of records: their text is made off the GUI thread, from a shared copy
    // (the list is not changed again until the next load replaces it).
    QFuture<QList<LocalLyricEntityDB>> made = QtConcurrent::run([records = m_localLyrics] {
        QList<LocalLyricEntityDB> rows;
        rows.reserve(records.size());
        for (const LyricEntity_c &r : records) {
            LocalLyricEntityDB row;
            row.id = r.lrcid;
            row.updateData(r.toJsonStr_noSrc());
            rows << row;
        }
        return rows;
    });
    // Each save takes the next number before it waits. If save 2 starts while save 1 still makes
    // its rows, save 1 finds 2 in m_saveNumber and leaves the writing to save 2.
    const quint64 number = ++m_saveNumber;
    ++m_savesRunning;
    QPointer<LyricLocalLibrary> self(this);
    QList<LocalLyricEntityDB> rows = co_await made;
    if (self && number == m_saveNumber)
        co_await GlobalStore::database_s()->localLyric->clearAndSets(std::move(rows));
    if (!self)
        co_return;
    // A save that was overtaken counts down and signals as well, as loadInline waits for the count
    // to reach zero.
    --m_savesRunning;
    emit rowsSaved();
}

QCoro::Task<> LyricLocalLibrary::setLocalLyricSort(MyLocalFileSortType_e type, MySortOrder_e order, Callback callback)
{
    m_config.type = type;
    m_config.order = order;
    save_localLyricConfig();
    m_store->update();
    if (type == MyLocalFileSortType_e::Rand) {
        MySongSort_c::shuffle(m_localLyrics);
    } else {
        // Descending flips the sign of the comparison instead of reversing the list. For "a" and
        // "b" the comparison is negative, times -1 positive, so "b" goes first. Equal keys stay 0
        // either way and keep their earlier order.
        const int sign = order == MySortOrder_e::Desc ? -1 : 1;
        std::stable_sort(m_localLyrics.begin(), m_localLyrics.end(),
                         [type, sign](const LyricEntity_c &a, const LyricEntity_c &b) { return sign * compareBy(a, b, type) < 0; });
    }
    notify(callback);
    co_return;
}
