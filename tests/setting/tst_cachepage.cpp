// The cache manager page's state over the source store and a real database: the limit sheet, the
// network-caching switch, the folder changes and resets, the cleaning operations and the sizes
// measured after them.
#include "CacheManagerCtrl.h"
#include "MyParse_c.h"
#include "PageTestSupport.h"

#include <QSignalSpy>

namespace {

// Makes the missing folders and writes size bytes, returning false when not all were written. The
// file is closed on return, so sizes measured afterwards count it in full.
bool writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QByteArray(size, 'x')) == size;
}

// Reads the row in the database, not the store's memory. A missing row gives the default config,
// so a check that nothing was written has to use run.stored() instead.
MyCacheConfig_c storedCache(const PageRun &run)
{
    const std::optional<QString> row = run.stored(MyCacheConfig_c::settingId);
    return row ? MyCacheConfig_c::fromJsonStr(*row) : MyCacheConfig_c();
}

} // namespace

// A test starts from wiped data and newly opened stores, drives a CacheManagerCtrl, and compares
// what the page shows with run.src in memory and the row in the database. Setters do not wait for
// their writes, so settle() comes before a row is read.
class TestCachePage : public QObject {
    Q_OBJECT

    PageRun run;

    std::unique_ptr<CacheManagerCtrl> openPage(std::optional<QString> picked = std::nullopt)
    {
        auto page = std::make_unique<CacheManagerCtrl>();
        // Stands in for the folder dialog; nullopt is a cancelled one. The task reads picked from
        // the closure held by the page, so the page must live until the task ends.
        page->pickDirectory = [picked]() -> QCoro::Task<std::optional<QString>> { co_return picked; };
        return page;
    }
    QString audioFile() const { return run.src->fileCacheManagers.audio().getCacheDirectory(7) + QStringLiteral("audio.mp3"); }
    QString imageFile() const { return run.src->fileCacheManagers.image().getCacheDirPath() + QStringLiteral("/cover.jpg"); }

private slots:
    void init()
    {
        PageRun::wipe();
        // Done before open(): cached files left by an earlier test would count in the sizes
        // measured.
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
        run.open();
        clearToast();
    }
    void cleanup() { run.close(); }

    // The lowest limit is 5 minutes over hours and minutes together: 0 h 4 min is refused, while 1
    // h 0 min passes though its minutes are 0.
    void durationLimit_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("saved");
        QTest::addRow("0 h 4 min refused") << 0 << 4 << false;
        QTest::addRow("0 h 5 min saved") << 0 << 5 << true;
        QTest::addRow("1 h 0 min saved") << 1 << 0 << true;
    }
    void durationLimit()
    {
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(bool, saved);
        auto page = openPage();
        QCOMPARE(page->durationLimitText(), QStringLiteral("30分钟"));
        const bool closes = page->setDurationLimit(hours, minutes);
        QCOMPARE(closes, saved);   // refused: the sheet stays open
        QCOMPARE(lastToast(), saved ? QString() : QStringLiteral("选择时长应在 5分钟 或以上"));
        // 1 h 0 min gives 1 * 3600 + 0 * 60 = 3600 seconds; a refused choice leaves the default,
        // 1800 seconds, shown as 30分钟.
        const qint64 expected = saved ? qint64(hours) * 3600 + minutes * 60 : MyCacheConfig_c::defaultDurationLimitS;
        QCOMPARE(run.src->cacheConfig.allowCacheSongDurationLimit, expected);
        PageRun::settle();
        QCOMPARE(storedCache(run).allowCacheSongDurationLimit, expected);
        QCOMPARE(page->durationLimitMinutes(), int(expected / 60));
    }

    // Turning network caching off asks first; turning it on does not.
    void networkCachingAsksWhenTurnedOff()
    {
        auto page = openPage();
        QSignalSpy changed(page.get(), &CacheManagerCtrl::changed);
        QVERIFY(page->doCacheNetworkMusic());
        // True means the page has to ask the user first; nothing has changed yet, and the row is
        // still missing after settle().
        QVERIFY(page->tapCacheNetworkMusic());   // the page asks
        QVERIFY(page->doCacheNetworkMusic());
        PageRun::settle();
        QCOMPARE(run.stored(MyCacheConfig_c::settingId), std::nullopt);
        page->turnOffCacheNetworkMusic();   // confirmed
        QVERIFY(!page->doCacheNetworkMusic());
        QVERIFY(!page->tapCacheNetworkMusic());   // on again, without asking
        QVERIFY(page->doCacheNetworkMusic());
        // One signal for turning off and one for turning on; the tap that only asked sent none.
        QCOMPARE(changed.size(), 2);
        PageRun::settle();
        QVERIFY(storedCache(run).doCacheNetworkMusic);
        // The restart keeps it.
        page.reset();
        // The page is destroyed first, because restart() deletes the stores it works over.
        run.restart();
        QVERIFY(run.src->cacheConfig.doCacheNetworkMusic);
    }

    // Each switch is flipped once, so the values checked are the opposites of the defaults:
    // cleaning and tip start off, the three marks start on. Playing after loading is kept by the
    // audio store in its own row, outside the cache config.
    void switchesAndMarks()
    {
        auto page = openPage();
        page->toggleAutoCleanWhenClose();
        page->toggleDoTipWhenClose();
        page->toggleCheckAudioCache();
        page->toggleCheckLocalSongImageCache();
        page->toggleCheckNetworkImageCache();
        page->toggleDoPlayAfterLoadComplete();
        PageRun::settle();
        const MyCacheConfig_c stored = storedCache(run);
        QVERIFY(stored.autoCleanWhenClose && stored.doTipWhenClose);
        QVERIFY(!stored.checkAudioCache && !stored.checkLocalSongImageCache && !stored.checkNetworkImageCache);
        QVERIFY(page->doPlayAfterLoadComplete());
        QCOMPARE(run.stored(AudioStore::kIdPlayAfterLoadComplete), QStringLiteral("true"));
    }

    // Sizes are measured once, shortly after the page opens, and after each cleaning.
    void sizesAndCleaning()
    {
        QVERIFY(writeFile(audioFile(), 10000));
        QVERIFY(writeFile(imageFile(), 3000));
        // A fixed 500 replaces the measured network image cache, giving 10000 + 3000 + 500 = 13500
        // in all.
        run.src->fileCacheManagers.env().networkImageCacheSize = [] { return qint64(500); };
        auto page = openPage();
        QCOMPARE(page->cacheSize(), qint64(0));
        QTRY_COMPARE_WITH_TIMEOUT(page->cacheSize(), qint64(13500), 10000);
        QVERIFY(page->dataSize() > 0);
        QCOMPARE(page->cacheSizeText(), MyParse_c::formatFileSizeStr(13500));

        page->toggleCheckLocalSongImageCache();   // the image folder is left alone
        dbWait(page->clearAllCache());
        QVERIFY(!QFile::exists(audioFile()));
        QVERIFY(QFile::exists(imageFile()));
        // The audio file's 10000 are gone; the kept image's 3000 and the fixed 500 remain.
        // clearAllCache() has measured again by the time it ends, so no retry is needed.
        QCOMPARE(page->cacheSize(), qint64(3500));
    }

    // After "清理数据" the data size is the emptied database's.
    void clearData()
    {
        // 300 rows of 2000 characters, 600000 in all, so that emptying the database clearly shows
        // in its size.
        QList<SingletionEntityDB> rows;
        for (int i = 0; i < 300; ++i)
            rows << SingletionEntityDB::fromCreate(QString(2000, u'x'), 9000000 + i);
        dbWait(run.db->singletion->sets(rows));
        auto page = openPage();
        dbWait(page->loadSize());
        const qint64 full = page->dataSize();
        dbWait(page->clearData());
        QVERIFY2(page->dataSize() < full, qPrintable(QStringLiteral("%1 %2").arg(page->dataSize()).arg(full)));
        // Asking the database again proves that the page measured after the emptying and does not
        // show an earlier size.
        QCOMPARE(page->dataSize(), dbWait(run.db->getSize()));
        QCOMPARE(run.stored(9000000), std::nullopt);
    }

    // With no cache folder chosen, the reset cleans nothing and restores every default.
    void resetWithoutFolderCleansNothing()
    {
        QVERIFY(writeFile(audioFile(), 100));
        auto page = openPage();
        QVERIFY(!page->hasCustomCacheFolder());
        page->toggleCheckAudioCache();
        page->turnOffCacheNetworkMusic();
        dbWait(page->resetCacheConfig());
        QVERIFY(QFile::exists(audioFile()));
        QCOMPARE(run.src->cacheConfig, MyCacheConfig_c());
        PageRun::settle();
        QCOMPARE(storedCache(run), MyCacheConfig_c());
        QCOMPARE(page->cacheBasePath(), run.src->_localTemp);
    }

    void cacheLocation()
    {
        const QString chosen = QDir::homePath() + QStringLiteral("/MyCache");
        QVERIFY(writeFile(audioFile(), 100));
        // A cancelled picker changes nothing.
        dbWait(openPage()->changeCacheLocation());
        QVERIFY(QFile::exists(audioFile()));
        QVERIFY(!run.src->cacheConfig.basePath);
        // A chosen folder: the old caches are cleaned, the folder is the base.
        auto page = openPage(chosen);
        QVERIFY(dbWait(page->changeCacheLocation()));
        QVERIFY(!QFile::exists(audioFile()));
        QCOMPARE(page->cacheBasePath(), chosen);
        QVERIFY(page->hasCustomCacheFolder());
        PageRun::settle();
        QCOMPARE(storedCache(run).basePath, chosen);
        // The reset with a chosen folder cleans it and returns to the temporary folder.
        const QString inChosen = run.src->fileCacheManagers.audio().getCacheDirectory(8) + QStringLiteral("audio.mp3");
        // The managers now hand out paths under the chosen folder; without this the cleaning check
        // below would look in the wrong place.
        QVERIFY(inChosen.startsWith(chosen));
        QVERIFY(writeFile(inChosen, 100));
        dbWait(page->resetCacheConfig());
        QVERIFY(!QFile::exists(inChosen));
        QCOMPARE(page->cacheBasePath(), run.src->_localTemp);
    }

    void downloadLocation()
    {
        const QString chosen = QDir::homePath() + QStringLiteral("/Songs");
        auto page = openPage(chosen);
        const QString before = page->downloadBasePath();
        QCOMPARE(before, QDir::homePath() + QStringLiteral("/Downloads/lorimel/"));
        QVERIFY(dbWait(page->pickDownloadLocation()));
        QCOMPARE(page->downloadBasePath(), chosen);
        PageRun::settle();
        // The write has to have arrived by now, hence settle(): unlike storedCache(), this has no
        // default to fall back on when the row is missing.
        QCOMPARE(MyDownloadConfig_c::fromJsonStr(*run.stored(MyDownloadConfig_c::settingId)).basePath, chosen);
        page->resetDownloadConfig();
        QCOMPARE(page->downloadBasePath(), before);
    }
};

QTEST_GUILESS_MAIN(TestCachePage)
#include "tst_cachepage.moc"
