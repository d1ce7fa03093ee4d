// The disk cache: ids, lookups, uses, caching a playing song, and cleaning that never reaches
// beyond the cache, on a database opened on the test's own thread and a clock of the test's own.

#include "CacheTestUtil.h"
#include "FileCacheIsarDBManager.h"
#include "MyDataBase_c.h"
#include "MyFileCacheManager_c.h"
#include "MyFileSafety.h"
#include "MySrcFileOps_c.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

constexpr qint64 T = 1'700'000'000'000;   // "now" of the cleaning
constexpr qint64 day = 24LL * 60 * 60 * 1000;

// Stands in for the network. The address is noted before success is decided, so failed attempts
// count as calls too. The source and file name are taken by value because a coroutine keeps its
// own copies of such parameters, while the list behind the pointer must outlive the task.
QCoro::Task<std::optional<QString>> fakeDownload(QStringList *calls, bool succeed, MySrc_c<MySrcInfo_c> source,
                                                 QString file)
{
    *calls << source.src;
    if (!succeed || !writeFile(file, "media " + source.src.toUtf8()))
        co_return std::nullopt;
    co_return file;
}

SongAudioSrc_c netSong(const QString &url)
{
    return SongAudioSrc_c(url, SongAudioSrcInfo_c{.type = MySrcType_e::UrlLink});
}

// The text form in which a row's data field names a source together with its kind.
QString srcText(MySrcType_e kind, const QString &value) { return MySrc_c<MySrcInfo_c>(value, MySrcInfo_c{kind}).toString(); }

} // namespace

// Each test function, and each data row of one, gets a new folder, database and pair of caches
// from init(). The caches reach the outside through environment functions that read this object's
// members at the moment of the call, so a test steers them midway by setting m_now or
// m_downloadSucceeds and reads the effects in m_downloads and m_memoryClears.
class TestFileCache : public QObject {
    Q_OBJECT

    QString m_root;   // this test function's folder in HOME
    QString m_base;   // the cache base, inside m_root
    // Declared before m_caches, and therefore destroyed after it, since the caches' environment
    // hands out a pointer into this database.
    std::unique_ptr<MyDataBase_c> m_db;
    qint64 m_now = T;
    QStringList m_downloads;
    bool m_downloadSucceeds = true;
    int m_memoryClears = 0;
    std::unique_ptr<MyFileCaches_c> m_caches;

    const MyFileCacheManager_c &audio() const { return m_caches->audio(); }
    const MyFileCacheManager_c &image() const { return m_caches->image(); }

    // A row written directly, as an earlier run would have left it.
    void putRow(qint64 id, const QString &data, qint64 useTime, qint64 flag = MyFileCacheManager_c::audioFlag)
    {
        FileCacheEntityDB row;
        row.id = id;
        row.flag = flag;
        // The use count starts at 1, so a lookup that counts a use shows as 2.
        row.info = MyEntityDBBase({.data = data, .useNum = 1, .useTime = useTime});
        QList<FileCacheEntityDB> rows{row};
        m_db->fileCache.setsSync(rows);
    }
    // An id without a row gives nothing.
    std::optional<FileCacheEntityDB> row(qint64 id) { return m_db->fileCache.getsSync({id}).value(0); }

    // The id's folder in the audio cache with one file in it.
    QString cachedFolder(qint64 id, const QByteArray &bytes = "song")
    {
        // The folder path ends in a slash, so the file name is appended directly; writeFile makes
        // the folder.
        const QString folder = audio().getCacheDirectory(id);
        writeFile(folder + QStringLiteral("audio_HQ"), bytes);
        return folder;
    }

    // The user's own files beside the cache: a song folder, a document, a downloaded song.
    void plantUserFiles()
    {
        writeFile(m_root + QStringLiteral("/user/Music/a.mp3"), "user song");
        writeFile(m_root + QStringLiteral("/user/notes.txt"), "notes");
        writeFile(m_root + QStringLiteral("/user/Downloads/lorimel/music/B - C.mp3"), "downloaded");
    }

private slots:
    void init()
    {
        // The counter is static and rises with each call, so no two cases share a folder or a
        // database, even when they are data rows of the same test function.
        static int n = 0;
        m_root = QDir::homePath() + QStringLiteral("/case%1").arg(++n);
        m_base = m_root + QStringLiteral("/cachebase");
        QVERIFY(QDir().mkpath(m_base));
        // The database lies outside HOME, whose snapshots show what the cleaning touched.
        const QString dbDir = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/db%1").arg(n);
        QVERIFY(QDir().mkpath(dbDir));
        m_db = MyDataBase_c::openHere(dbDir + QStringLiteral("/tesselo.db"));
        m_now = T;
        m_downloads.clear();
        m_downloadSucceeds = true;
        m_memoryClears = 0;
        auto env = std::make_shared<MyFileCacheEnv_c>();
        // These functions capture this and look the value up on each call; copying the values here
        // would freeze the clock and the paths.
        env->cacheBasePath = [this] { return m_base; };
        env->rows = [this] { return &m_db->fileCache; };
        env->now = [this] { return m_now; };
        // The progress callback is dropped. The success flag is read when a download starts, so a
        // test must set it before asking for the file.
        env->download = [this](MySrc_c<MySrcInfo_c> source, QString file, MyCacheProgressFn) {
            return fakeDownload(&m_downloads, m_downloadSucceeds, std::move(source), std::move(file));
        };
        env->clearNetworkImageCache = [this] { ++m_memoryClears; };
        m_caches = std::make_unique<MyFileCaches_c>(env);
    }
    void cleanup()
    {
        // The caches go first, as their environment points into the database.
        m_caches.reset();
        m_db.reset();
    }

    // Paths are compared as exact text here, doubled slashes included. Tests that compare a path
    // built in another way run both sides through cleanPath.
    void folders()
    {
        QCOMPARE(audio().getCacheDirPath(), m_base + QStringLiteral("//lorimel//audio/"));
        QCOMPARE(image().getCacheDirPath(), m_base + QStringLiteral("//lorimel//image/"));
        QCOMPARE(audio().getCacheDirectory(42), m_base + QStringLiteral("//lorimel//audio//42/"));
        QCOMPARE(image().getPathByLocalCacheId(QStringLiteral("abc")), m_base + QStringLiteral("//lorimel//image//abc"));
        QCOMPARE(&(*m_caches)[0], &audio());
        QCOMPARE(&(*m_caches)[1], &image());
    }

    // Rows and folder names keep the ids: the derivation must never change.
    void cacheIdIsFixed()
    {
        // The expected number is a literal, so a changed derivation fails here even if it is
        // consistent with itself. Existing rows and folders would no longer be found under the new
        // ids.
        QCOMPARE(MyFileCacheManager_c::cacheIdOfKey(QStringLiteral("0123456789abcdef0123456789abcdef")),
                 qint64(5203538400575317));
        const qint64 id = MyFileCacheManager_c::cacheIdOf(netSong(QStringLiteral("http://h/a.mp3")));
        // Below 2^53 an integer is also exact as a double.
        QVERIFY(id >= 0 && id < (qint64(1) << 53));
        QCOMPARE(id, MyFileCacheManager_c::cacheIdOf(netSong(QStringLiteral("http://h/a.mp3"))));
        QVERIFY(id != MyFileCacheManager_c::cacheIdOf(netSong(QStringLiteral("http://h/b.mp3"))));
    }

    // Follows one song through three uses: the download registers it with count 1, the lookup
    // raises that to 2, and asking for the file again raises it to 3 without a second download.
    // The clock moves on by 1000 ms between the first two, so the use time shows which call wrote
    // it.
    void cacheAndPlayAgain()
    {
        const SongAudioSrc_c song = netSong(QStringLiteral("http://h/a.mp3"));
        const qint64 id = MyFileCacheManager_c::cacheIdOf(song);
        const MediaSrcLockCache_c lock{id, song, std::nullopt, QStringLiteral("audio_HQ")};

        m_now = T;
        const std::optional<QString> file = waitOrThrow(audio().putSrcToDirFile(lock, id, lock.fileName));
        QVERIFY(file);
        // The returned path and the folder path may differ in doubled slashes, hence the cleaning
        // of both sides.
        QCOMPARE(QDir::cleanPath(*file), QDir::cleanPath(audio().getCacheDirectory(id) + QStringLiteral("audio_HQ")));
        QCOMPARE(m_downloads, QStringList{song.src});
        std::optional<FileCacheEntityDB> r = row(id);
        QVERIFY(r);
        QCOMPARE(r->flag, MyFileCacheManager_c::audioFlag);
        QCOMPARE(r->info.data, srcText(MySrcType_e::LocalCacheId, QString::number(id)));
        QCOMPARE(r->info.useNum, 1);
        QCOMPARE(r->info.useTime, T);

        m_now = T + 1000;   // played again: the lookup finds the file and counts a use
        const std::optional<QStringList> files = waitOrThrow(audio().getCacheFilelist(id));
        QVERIFY(files);
        QCOMPARE(files->size(), 1);
        QCOMPARE(QDir::cleanPath(files->first()), QDir::cleanPath(*file));
        r = row(id);
        QCOMPARE(r->info.useNum, 2);
        QCOMPARE(r->info.useTime, T + 1000);
        // The counted use moves the change time along with the use time.
        QCOMPARE(r->info.changeTime, T + 1000);

        QCOMPARE(waitOrThrow(audio().putSrcToDirFile(lock, id, lock.fileName)), files->first());
        QCOMPARE(m_downloads.size(), 1);   // nothing fetched the second time
        // Being served from the cache counts as a use, just like the plain lookup before it.
        QCOMPARE(row(id)->info.useNum, 3);
    }

    // When the download fails, the caller gets nothing, and a later lookup of the same id finds
    // nothing either, so a broken song is not offered as cached.
    void failedFetchLeavesNothing()
    {
        m_downloadSucceeds = false;
        const SongAudioSrc_c song = netSong(QStringLiteral("http://h/broken.mp3"));
        const qint64 id = MyFileCacheManager_c::cacheIdOf(song);
        QCOMPARE(waitOrThrow(audio().putSrcToDirFile({id, song, std::nullopt, "audio_HQ"}, id, "audio_HQ")), std::nullopt);
        QCOMPARE(waitOrThrow(audio().getCacheFilelist(id)), std::nullopt);
    }

    // A lock whose source is a local file is answered with that file's own path, unchanged. A path
    // that does not exist and a lock without a source both give nothing. None of the three may
    // start a download or create the audio folder.
    void localLocksGiveTheirFile()
    {
        plantUserFiles();
        const QString path = m_root + QStringLiteral("/user/Music/a.mp3");
        const SongAudioSrc_c local(path, SongAudioSrcInfo_c{.type = MySrcType_e::Local});
        QCOMPARE(waitOrThrow(audio().putSrcToDirFile({7, local, std::nullopt, "audio_HQ"}, 7, "audio_HQ")), path);
        const SongAudioSrc_c missing(path + u'x', SongAudioSrcInfo_c{.type = MySrcType_e::Local});
        QCOMPARE(waitOrThrow(audio().putSrcToDirFile({7, missing, std::nullopt, "audio_HQ"}, 7, "audio_HQ")), std::nullopt);
        QCOMPARE(waitOrThrow(audio().putSrcToDirFile({7, std::nullopt, std::nullopt, "audio_HQ"}, 7, "audio_HQ")),
                 std::nullopt);
        QVERIFY(m_downloads.isEmpty());
        QVERIFY(!QDir(audio().getCacheDirPath()).exists());   // nothing copied into the cache
    }

    void lookupByRowKind_data()
    {
        // The rows write @user and @cache because Qt Test builds the data table before init() has
        // chosen this case's folder; the test function puts the real paths in.
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("files");      // -1: nothing
        QTest::addColumn<bool>("refused");   // logged as pointing outside the cache
        QTest::addRow("cache id") << srcText(MySrcType_e::LocalCacheId, "11") << 1 << false;
        QTest::addRow("no info part: a cache id") << QStringLiteral("11") << 1 << false;
        // Rows of kind Local may point outside the cache and are still found. The same kind of
        // place under LocalCache is refused further down, so the kind decides, not the path alone.
        QTest::addRow("user's downloaded file") << srcText(MySrcType_e::Local, "@user/Downloads/lorimel/music/B - C.mp3") << 1 << false;
        QTest::addRow("user's folder") << srcText(MySrcType_e::Local, "@user/Music") << 1 << false;
        QTest::addRow("missing file") << srcText(MySrcType_e::Local, "@user/none.mp3") << -1 << false;
        QTest::addRow("network kind") << srcText(MySrcType_e::UrlLink, "http://h/a.mp3") << -1 << false;
        QTest::addRow("asset") << srcText(MySrcType_e::Asset, "a.mp3") << -1 << false;
        // An id that climbs out of the audio folder gives nothing, but unlike the LocalCache rows
        // below it is not expected to be logged under the lookup's prefix.
        QTest::addRow("cache id leaving the folder") << srcText(MySrcType_e::LocalCacheId, "../../../user/Music") << -1 << false;
        QTest::addRow("no folder yet") << srcText(MySrcType_e::LocalCacheId, "12") << -1 << false;
        QTest::addRow("cache file") << srcText(MySrcType_e::LocalCache, "@cache/audio/11/audio_HQ") << 1 << false;
        QTest::addRow("cache folder") << srcText(MySrcType_e::LocalCache, "@cache/audio/11") << 1 << false;
        QTest::addRow("missing cache file") << srcText(MySrcType_e::LocalCache, "@cache/none") << -1 << false;
        // Rows of the cache's own kind that point elsewhere are read as missing.
        QTest::addRow("cache file by a relative path") << srcText(MySrcType_e::LocalCache, "../../etc/passwd") << -1 << true;
        QTest::addRow("cache file outside the cache") << srcText(MySrcType_e::LocalCache, "@user/Music/a.mp3") << -1 << true;
        QTest::addRow("cache folder leaving by ..") << srcText(MySrcType_e::LocalCache, "@cache/../../user/Music") << -1 << true;
        // The link itself lies inside the cache, so this row fails if only the text of the path is
        // examined and not where it leads.
        QTest::addRow("link in the cache to a user's file") << srcText(MySrcType_e::LocalCache, "@cache/link.mp3") << -1 << true;
    }
    void lookupByRowKind()
    {
        QFETCH(QString, data);
        QFETCH(int, files);
        QFETCH(bool, refused);
        plantUserFiles();
        cachedFolder(11);
        // QFile::link makes no parent folders; the lorimel folder exists by now because
        // cachedFolder(11) has written below it.
        QVERIFY(QFile::link(m_root + QStringLiteral("/user/Music/a.mp3"), m_base + QStringLiteral("/lorimel/link.mp3")));
        data.replace(QLatin1String("@user"), m_root + QStringLiteral("/user"));
        // replace() changes data in place and returns it, so this call continues from the @user
        // replacement above. The use time lies 5 ms before the clock.
        putRow(5, data.replace(QLatin1String("@cache"), m_base + QStringLiteral("/lorimel")), T - 5);
        // Created just before the lookup, so that entries logged by the preparation are not
        // counted.
        SevereLog log;
        const std::optional<QStringList> found = waitOrThrow(audio().getCacheFilelist(5));
        // The -1 keeps "nothing" apart from an empty list, which would give 0.
        QCOMPARE(found ? int(found->size()) : -1, files);
        QCOMPARE(log.prefixes().contains(QStringLiteral("getCacheFilelist")), refused);
        QCOMPARE(row(5)->info.useNum, files >= 0 ? 2 : 1);   // only a successful lookup counts a use
        QCOMPARE(waitOrThrow(audio().getCacheFilelist(6)), std::nullopt);   // no row
    }

    // A transfer's temporary file beside (or in place of) the song is never found: neither the
    // one of a song being cached now nor one a crash left, named as earlier versions named them.
    void temporaryFilesAreNeverFound_data()
    {
        QTest::addColumn<QStringList>("planted");
        QTest::addColumn<QStringList>("found");
        QTest::addRow("complete file beside temporaries")
            << QStringList{"audio_HQ", "audio_HQ.Ab12Cd.part", ".part.audio_HQ.Xy34Zw"} << QStringList{"audio_HQ"};
        // The expected list is empty, which is not the same as nothing: the folder exists and
        // merely holds no finished file.
        QTest::addRow("only a download under way") << QStringList{".part.audio_HQ.Xy34Zw"} << QStringList{};
        QTest::addRow("only a crash's leftover") << QStringList{"audio_HQ.Ab12Cd.part"} << QStringList{};
    }
    void temporaryFilesAreNeverFound()
    {
        QFETCH(QStringList, planted);
        QFETCH(QStringList, found);
        const QString folder = audio().getCacheDirectory(11);
        for (const QString &name : std::as_const(planted))
            QVERIFY(writeFile(folder + name, "bytes of " + name.toUtf8()));
        putRow(11, srcText(MySrcType_e::LocalCacheId, "11"), T);
        const std::optional<QStringList> files = waitOrThrow(audio().getCacheFilelist(11));
        // The lookup must succeed in all three cases, in contrast to an id whose folder is
        // missing, which gives nothing.
        QVERIFY(files);
        QStringList names;
        for (const QString &f : *files)
            names << QFileInfo(f).fileName();
        QCOMPARE(names, found);
    }

    // The partial clean removes the temporary files nothing writes any more, and leaves the one
    // of a transfer under way and every finished file.
    void partialCleanRemovesStaleTemporaries()
    {
        const QString folder = cachedFolder(1);   // recently used: its media stay
        putRow(1, srcText(MySrcType_e::LocalCacheId, "1"), T);
        // The third path lies in folder 2, which has no row, so the cleaning has to search the
        // folders themselves and cannot rely on the registered rows. The names cover both
        // patterns, the one with .part in front and the one with it at the end.
        const QStringList stale{folder + ".part.audio_SQ.Xy34Zw", folder + "audio_SQ.Ab12Cd.part",
                                audio().getCacheDirectory(2) + ".part.video_upper.Qq11Ww"};
        for (const QString &path : stale)
            QVERIFY(writeFile(path, "cut short"));
        // Stays alive until the test ends, so its temporary file still belongs to a running
        // transfer when the cleaning passes.
        MyFileReplace_c underWay(folder + QStringLiteral("audio_Hifi"));
        QVERIFY(writeFile(underWay.tempPath(), "arriving"));
        waitOrThrow(m_caches->autoClearCache(MyCacheConfig_c()));
        for (const QString &path : stale)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        QVERIFY(QFile::exists(underWay.tempPath()));
        // The finished file shares its folder with two stale temporaries, so removing the folder
        // as a whole would fail here.
        QVERIFY(QFile::exists(folder + QStringLiteral("audio_HQ")));
    }

    // Files written from many threads while cleaning passes run: every one arrives whole, and
    // no temporary file is taken for stale or left behind.
    void writesFromManyThreadsDuringCleaning()
    {
        // A folder of its own outside the cache base, passed straight to the removal function that
        // runs against the writers.
        const QString folder = m_root + QStringLiteral("/covers");
        QVERIFY(QDir().mkpath(folder));
        std::atomic<bool> writing{true};
        std::atomic<int> failures{0};
        QThread *cleaner = QThread::create([&] {
            // Each temporary file in this folder belongs to a live writer, so a pass that reports
            // even one removed file counts as a failure.
            while (writing.load())
                if (!myRemoveStaleTempFiles(folder).isEmpty())
                    ++failures;
        });
        cleaner->start();
        QList<QThread *> writers;
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because the loop variable changes while the thread runs. The
            // rest is captured by reference, so those locals have to outlive the threads, which
            // the waits below see to.
            writers << QThread::create([&, t] {
                for (int i = 0; i < 200; ++i) {
                    const QString name = QStringLiteral("cover_%1_%2").arg(t).arg(i);
                    // An exception leaving a thread's function would end the whole program, so it
                    // is turned into a counted failure.
                    try {
                        MyFileReplace_c file(folder + u'/' + name);
                        file.write(name.toUtf8());
                        // The names are plain ASCII, so the length of the text equals the number
                        // of UTF-8 bytes written.
                        file.commit(name.size());
                    } catch (...) {
                        ++failures;
                    }
                }
            });
            writers.last()->start();
        }
        for (QThread *writer : std::as_const(writers)) {
            QVERIFY(writer->wait(60000));
            delete writer;
        }
        // Cleared only after the last writer has finished, so that cleaning passes go on
        // throughout the writing.
        writing = false;
        QVERIFY(cleaner->wait(60000));
        delete cleaner;
        QCOMPARE(failures.load(), 0);
        // Hidden files are listed as well, because a leftover temporary whose name starts with a
        // dot would otherwise escape the count.
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // Four writers with 200 files each, under names made of both counters, give 800 distinct
        // files; one more would be a leftover, one fewer a lost write.
        QCOMPARE(names.size(), 800);
        for (const QString &name : names) {
            QFile file(folder + u'/' + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Each file holds its own name, so cut-off contents and contents that ended up in
            // another file both show.
            QCOMPARE(file.readAll(), name.toUtf8());
        }
    }

    void namesStayInside()
    {
        QCOMPARE(audio().getTempFilePath(QStringLiteral("../x")), std::nullopt);
        QCOMPARE(image().getPathByLocalCacheId(QStringLiteral("a/../../x")), std::nullopt);
        QCOMPARE(audio().getToCacheDirFile(3, MySrcType_e::UrlLink, QStringLiteral("../x")), std::nullopt);
        // Here the name is a good one and the kind is the reason for the refusal.
        QCOMPARE(audio().getToCacheDirFile(3, MySrcType_e::Local, QStringLiteral("audio_HQ")), std::nullopt);
        QVERIFY(!row(3));   // refused names register nothing
        // This file was never written: the answer depends on where the path lies, not on whether
        // something is there.
        QVERIFY(audio().isCacheFile(audio().getCacheDirectory(3) + QStringLiteral("audio_HQ")));
        QVERIFY(!audio().isCacheFile(m_root + QStringLiteral("/user/Music/a.mp3")));
        // The path begins with the audio folder but resolves to x directly in the cache base,
        // above the lorimel folder, so comparing beginnings without resolving the dots would
        // accept it.
        QVERIFY(!audio().isCacheFile(audio().getCacheDirPath() + QStringLiteral("/../../x")));
    }

    // The partial clean removes what was last used strictly before now - 15 days, only inside
    // the cache; rows stay.
    void partialClean()
    {
        plantUserFiles();
        // Taken of the whole home folder without this case's cache base, so that damage anywhere
        // else shows, including in the folders of earlier cases.
        const QMap<QString, QString> before = snapshotTree(QDir::homePath(), m_base);
        // 1,700,000,000,000 less 15 times 86,400,000 is 1,698,704,000,000. Row 1 was used one
        // millisecond before that and goes; row 2 was used exactly then and stays.
        const qint64 cutoff = T - 15 * day;
        const QString old = cachedFolder(1), edge = cachedFolder(2), fresh = cachedFolder(3), bare = cachedFolder(4);
        putRow(1, srcText(MySrcType_e::LocalCacheId, "1"), cutoff - 1);
        putRow(2, srcText(MySrcType_e::LocalCacheId, "2"), cutoff);
        putRow(3, srcText(MySrcType_e::LocalCacheId, "3"), T - day);
        // Data without an info part is read as a cache id, so folder 4 is cleaned like the others.
        putRow(4, QStringLiteral("4"), cutoff - day);
        // Lies beside the audio folder, not in it, and is reached only through the LocalCache row
        // that names it.
        const QString temp = m_base + QStringLiteral("/lorimel/tmp/part.bin");
        writeFile(temp, "temp");
        putRow(10, srcText(MySrcType_e::LocalCache, temp), cutoff - day);
        // A user's files, registered or pointed at by rows that must never delete them.
        putRow(20, srcText(MySrcType_e::Local, m_root + QStringLiteral("/user/Downloads/lorimel/music/B - C.mp3")), 0);
        putRow(21, srcText(MySrcType_e::LocalCache, m_root + QStringLiteral("/user/notes.txt")), 0);
        // Begins inside the cache, but the two steps up lead to the user's Music folder.
        putRow(22, srcText(MySrcType_e::LocalCache, m_base + QStringLiteral("/lorimel/../../user/Music")), 0);
        // Three steps up from the audio folder lead to this case's root, so as a plain path this
        // would name the whole user folder.
        putRow(23, srcText(MySrcType_e::LocalCacheId, "../../../user"), 0);
        // The cache base itself is refused too: a row may name something within the cache, not the
        // folder that holds it.
        putRow(24, srcText(MySrcType_e::LocalCache, m_base), 0);
        // Taken for an audio row, its use time of 0 would have folder 3 removed, which was used
        // only a day ago.
        putRow(25, srcText(MySrcType_e::LocalCacheId, "3"), 0, MyFileCacheManager_c::imageFlag);   // another cache's row

        SevereLog log;
        m_now = T;
        waitOrThrow(m_caches->autoClearCache(MyCacheConfig_c()));

        QVERIFY(!QDir(old).exists());
        QVERIFY(QDir(edge).exists());   // used exactly at the cut-off: kept
        QVERIFY(QDir(fresh).exists());
        QVERIFY(!QDir(bare).exists());
        QVERIFY(!QFile::exists(temp));
        QVERIFY(QDir(m_base).exists());
        QCOMPARE(m_memoryClears, 1);
        // Rows 1 to 4, 10 and 20 to 25 make eleven, those of the removed folders among them.
        QCOMPARE(m_db->fileCache.findAllSync().size(), 11);   // rows stay
        QCOMPARE(snapshotTree(QDir::homePath(), m_base), before);
        // The other three protected rows, 20, 23 and 25, leave no such entry, so exactly three are
        // expected.
        QCOMPARE(log.prefixes().count(QStringLiteral("文件删除失败")), 3);   // rows 21, 22 and 24 refused
    }

    // Folder 1 was last used at time 0, far before any cut-off, so only the switched-off audio
    // flag can keep it. The image flag is off as well, hence no clearing of the image cache in
    // memory.
    void partialCleanUnselected()
    {
        const QString old = cachedFolder(1);
        putRow(1, srcText(MySrcType_e::LocalCacheId, "1"), 0);
        MyCacheConfig_c config;
        config.checkAudioCache = false;
        config.checkNetworkImageCache = false;
        waitOrThrow(m_caches->autoClearCache(config));
        QVERIFY(QDir(old).exists());
        QCOMPARE(m_memoryClears, 0);
    }

    void fullClean_data()
    {
        // Either force or the selected flags are enough to empty the cache; with neither, the
        // folders and the image cache in memory stay as they were.
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("selected");   // every cleaning flag
        QTest::addColumn<bool>("gone");
        QTest::addRow("forced, nothing selected") << true << false << true;
        QTest::addRow("selected") << false << true << true;
        QTest::addRow("not forced, nothing selected") << false << false << false;
    }
    void fullClean()
    {
        QFETCH(bool, force);
        QFETCH(bool, selected);
        QFETCH(bool, gone);
        plantUserFiles();
        cachedFolder(1);
        putRow(20, srcText(MySrcType_e::Local, m_root + QStringLiteral("/user/Music/a.mp3")), 0);
        QVERIFY(MySrcFileOps_c::writeTemp("cover", QStringLiteral("k"), m_base));
        // Links inside the cache to the user's files: removed as links, never followed.
        QVERIFY(QFile::link(m_root + QStringLiteral("/user/Music"), audio().getCacheDirectory(1) + QStringLiteral("music")));
        // The image folder has to exist at this point, since QFile::link would fail without it.
        QVERIFY(QFile::link(m_root + QStringLiteral("/user/notes.txt"), image().getCacheDirPath() + QStringLiteral("notes")));
        // Taken after the links are made. It covers the files they point to, so a removal that
        // followed a link would change it.
        const QMap<QString, QString> before = snapshotTree(QDir::homePath(), m_base);

        MyCacheConfig_c config;
        config.checkAudioCache = config.checkLocalSongImageCache = config.checkNetworkImageCache = selected;
        waitOrThrow(m_caches->clearCache(config, force));
        QCOMPARE(QDir(audio().getCacheDirPath()).exists(), !gone);
        QCOMPARE(QDir(image().getCacheDirPath()).exists(), !gone);
        QCOMPARE(m_memoryClears, gone ? 1 : 0);
        // The row of the user's song survives the full clean, just as rows survive the partial
        // one.
        QCOMPARE(m_db->fileCache.findAllSync().size(), 1);
        QCOMPARE(snapshotTree(QDir::homePath(), m_base), before);
    }

    // A cache base whose program folder is a link elsewhere: the cleaning stops at the link.
    void linkedProgramFolder()
    {
        plantUserFiles();
        // Seen through the link made next, this is exactly where audio folder 1 of the cache would
        // be, so row 1 names it and its use time of 0 marks it as old.
        writeFile(m_root + QStringLiteral("/user/audio/1/audio_HQ"), "user's");
        QVERIFY(QFile::link(m_root + QStringLiteral("/user"), m_base + QStringLiteral("/lorimel")));
        const QMap<QString, QString> before = snapshotTree(QDir::homePath(), m_base);
        putRow(1, srcText(MySrcType_e::LocalCacheId, "1"), 0);
        putRow(2, srcText(MySrcType_e::LocalCache, m_base + QStringLiteral("/lorimel/notes.txt")), 0);
        waitOrThrow(m_caches->autoClearCache(MyCacheConfig_c()));
        // The two cleanings answer the link differently: the partial one above returns normally,
        // while the full one reports it by throwing, even when forced.
        QVERIFY_THROWS_EXCEPTION(MyException, waitOrThrow(m_caches->clearCache(MyCacheConfig_c(), true)));
        // Both the song folder and notes.txt were old enough to go and reachable through the link,
        // and both must be unchanged.
        QCOMPARE(snapshotTree(QDir::homePath(), m_base), before);
    }

    void sizes()
    {
        // A missing folder counts as size 0 and is not an error.
        QCOMPARE(waitOrThrow(audio().getSize()), 0);   // no folder yet
        cachedFolder(1, "123");
        cachedFolder(2, "45678");
        // The contents alone are added up, across both id folders: 3 and 5 bytes give 8.
        QCOMPARE(waitOrThrow(audio().getSize()), 8);
    }
};

// Runs on a QCoreApplication, so an event loop is available but no display is needed.
QTEST_GUILESS_MAIN(TestFileCache)
#include "tst_filecache.moc"
