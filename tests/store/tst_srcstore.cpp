// SrcStore as the start-up creates it: its folders under the temporary HOME, its two settings rows
// (kept, restored, and replaced by the defaults when malformed), and the hooks it hands the player
// and the picture references.

#include "CacheTestUtil.h"
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyAudioPlayer.h"
#include "MySrcImage.h"
#include "MyUrl_e.h"
#include "SrcStore.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTest>

// The database stays open for the whole run, while each test gets a new SrcStore from start().
// Rows written by one test are therefore still there in the next, and a test that depends on a row
// sets or removes it first.
class TestSrcStore : public QObject {
    Q_OBJECT

    DataBaseStore *db = nullptr;
    // Owns the store; the registry just refers to it. A pointer returned by start() is dead after
    // the next call.
    std::unique_ptr<SrcStore> src;

    static QString docs() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

    // Registers a fresh store after the database, as the start-up does, and restores it.
    SrcStore *start()
    {
        // The old store goes before the registry is emptied, and the database is registered before
        // the new store, whose restore reads its rows. Emptying the registry does not delete the
        // database, which is put back here each time.
        src.reset();
        MyStoreRegistry::reset();
        MyStoreRegistry::put(db);
        src.reset(MyStoreRegistry::put(new SrcStore()));
        waitOrThrow(src->initDo());
        return src.get();
    }

    // No value removes the row, which is a different case from a row with unusable text.
    void setRow(qint64 id, const std::optional<QString> &value)
    {
        if (value)
            waitOrThrow(db->singletion->setValue(id, *value));
        else
            waitOrThrow(db->singletion->removes(id));
    }

private slots:
    void initTestCase()
    {
        db = new DataBaseStore();
        waitOrThrow(db->initDataBase());
    }
    void cleanupTestCase()
    {
        // The store goes first because it works on the database; then the database is closed and
        // deleted by hand, as nothing else owns it.
        src.reset();
        MyStoreRegistry::reset();
        db->onClose();
        delete db;
    }

    void foldersAtStart()
    {
        // The folder made for this run; the paths checked below must lie inside it, so the test
        // does not write into the user's real folders.
        const QString root = qEnvironmentVariable("TESSELO_TEST_ROOT");
        SrcStore *s = start();
        QVERIFY(s->hasDo());
        QCOMPARE(s->_localTemp, QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        QVERIFY(s->_localTemp.startsWith(root + u'/'));
        QVERIFY(QFileInfo(s->_localTemp).isDir());

        // The doubled slash is part of the expected text. The file system treats it as one, but
        // these comparisons are by characters, so a change in how the parts are joined fails here
        // even when the folder is the same.
        const QString shaders = docs() + QStringLiteral("/lorimel/anime4k//") + QSysInfo::kernelType() + u'/';
        QCOMPARE(SrcStore::getShaderDirectory(), shaders);
        QVERIFY(QFileInfo(shaders + QStringLiteral("low")).isDir());
        QVERIFY(QFileInfo(shaders + QStringLiteral("high")).isDir());
        QCOMPARE(SrcStore::getShaderOptionDirectory(), docs() + QStringLiteral("/lorimel/anime4k/") + QSysInfo::kernelType());

        QCOMPARE(s->getCacheBasePath(), s->_localTemp);
        QCOMPARE(s->fileCacheManagers.audio().getCacheDirPath(), s->_localTemp + QStringLiteral("//lorimel//audio/"));
        QCOMPARE(s->getDownloadBasePath(), QDir::homePath() + QStringLiteral("/Downloads/lorimel/"));
        // The path is base, folder, slash and name: "lorimel/", "/lyric/" and "/A - B.lrc" give
        // "lorimel//lyric//A - B.lrc". The file must exist as well, so the call creates it and
        // does not merely build a name.
        const std::optional<QString> lrc = s->saveFile(QStringLiteral("A - B.lrc"), QStringLiteral("/lyric/"));
        QCOMPARE(lrc, QDir::homePath() + QStringLiteral("/Downloads/lorimel//lyric//A - B.lrc"));
        QVERIFY(QFileInfo(*lrc).isFile());
        for (const QString &path : {s->_localTemp, shaders, *lrc})
            QVERIFY2(path.startsWith(root + u'/'), qPrintable(path));
    }

    // A shader folder that holds anything is the user's: left exactly as it is.
    void userShaderFolderKept()
    {
        // Removes the low and high folders an earlier start made, so that mine.glsl is the one
        // entry. If the start added its own folders to it, the listing below would show them.
        QDir(docs() + QStringLiteral("/lorimel")).removeRecursively();
        const QString shaders = SrcStore::getShaderDirectory();
        QVERIFY(writeFile(shaders + QStringLiteral("mine.glsl"), "shader"));
        start();
        QCOMPARE(QDir(shaders).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"mine.glsl"});
    }

    // The last column counts the severe log entries expected: a missing or partial row is normal
    // and logs nothing, while each malformed row logs one.
    void settingsRows_data()
    {
        QTest::addColumn<std::optional<QString>>("cacheRow");
        QTest::addColumn<std::optional<QString>>("downloadRow");
        QTest::addColumn<MyCacheConfig_c>("cache");
        QTest::addColumn<MyDownloadConfig_c>("download");
        QTest::addColumn<int>("logged");
        MyCacheConfig_c chosen;
        chosen.basePath = QStringLiteral("/data/cache");
        MyCacheConfig_c off;
        off.doCacheNetworkMusic = false;
        off.allowCacheSongDurationLimit = 600;
        const MyDownloadConfig_c music{QStringLiteral("/data/music")};
        // Returns the optional itself, because a value put into a data row must have exactly the
        // type of its column.
        const auto text = [](const char *s) { return std::optional<QString>(QString::fromUtf8(s)); };
        QTest::addRow("no rows") << std::optional<QString>() << std::optional<QString>() << MyCacheConfig_c()
                                 << MyDownloadConfig_c() << 0;
        // The members a row leaves out keep their defaults.
        QTest::addRow("only a base path") << text(R"({"basePath":"/data/cache"})") << text(R"({"basePath":"/data/music"})")
                                          << chosen << music << 0;
        // A null base path counts as not set, not as a wrong type, so nothing is logged for it.
        QTest::addRow("changed settings") << std::optional<QString>(off.toJsonStr()) << text(R"({"basePath":null})") << off
                                          << MyDownloadConfig_c() << 0;
        // The first text is cut off in the middle; the second is valid JSON but a list where an
        // object is needed.
        QTest::addRow("malformed rows") << text("{\"basePath\":") << text("[\"/data/music\"]") << MyCacheConfig_c()
                                        << MyDownloadConfig_c() << 2;
        // One member of a wrong type discards the whole row: the usable "/x" beside it is not
        // taken over, and the result is the plain defaults.
        QTest::addRow("wrong types") << text(R"({"basePath":"/x","checkAudioCache":"no"})") << text(R"({"basePath":5})")
                                     << MyCacheConfig_c() << MyDownloadConfig_c() << 2;
    }
    void settingsRows()
    {
        QFETCH(std::optional<QString>, cacheRow);
        QFETCH(std::optional<QString>, downloadRow);
        QFETCH(MyCacheConfig_c, cache);
        QFETCH(MyDownloadConfig_c, download);
        QFETCH(int, logged);
        // Rows and log listener are in place before start(), because the restore reads the rows
        // and reports bad ones there.
        setRow(MyCacheConfig_c::settingId, cacheRow);
        setRow(MyDownloadConfig_c::settingId, downloadRow);
        SevereLog log;
        SrcStore *s = start();   // a bad row never stops the start
        QVERIFY(s->hasDo());
        QCOMPARE(s->cacheConfig, cache);
        QCOMPARE(s->downloadConfig, download);
        QCOMPARE(log.entries.size(), logged);
    }

    void savedRowsRestore()
    {
        // The rows of the test before are still stored, so the cache row is removed to begin from
        // the defaults.
        setRow(MyCacheConfig_c::settingId, std::nullopt);
        SrcStore *s = start();
        QSignalSpy updated(s, &MyStore::updated);
        s->cacheConfig.checkAudioCache = false;
        QVERIFY(s->cacheConfig.setAllowCacheSongDurationLimit(std::chrono::minutes(10)));
        s->saveCacheConfig();
        s->downloadConfig.basePath = QDir::homePath() + QStringLiteral("/Music/");
        s->saveDownloadConfig();
        // Both saves announce themselves before returning: no event loop runs between the calls
        // and this count.
        QCOMPARE(updated.size(), 2);
        // Taken as copies, because the next start() destroys the store that s points to.
        const MyCacheConfig_c cache = s->cacheConfig;
        const MyDownloadConfig_c download = s->downloadConfig;
        SrcStore *again = start();   // the unawaited writes were queued before the restore's read
        QCOMPARE(again->cacheConfig, cache);
        QCOMPARE(again->downloadConfig, download);
        QCOMPARE(again->getDownloadBasePath(), QDir::homePath() + QStringLiteral("/Music/"));
    }

    // fillPlayerEnv hands out functions, not values. They ask the store when they are called, so a
    // changed setting takes effect without filling the environment again.
    void playerHooks()
    {
        setRow(MyCacheConfig_c::settingId, std::nullopt);
        SrcStore *s = start();
        MyAudioPlayerEnv_c env;
        s->fillPlayerEnv(env);
        const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
        QCOMPARE(env.cacheIdOfKey(key), MyFileCacheManager_c::cacheIdOfKey(key));
        QVERIFY(env.doCacheNetworkMusic());
        // The default limit is thirty minutes: 30 * 60 * 1000 = 1800000 ms.
        QCOMPARE(env.allowCacheSongDurationLimitMs(), 1800000);
        s->cacheConfig.doCacheNetworkMusic = false;
        QVERIFY(!env.doCacheNetworkMusic());

        // A song fetched earlier into its id's folder is found, and never fetched again.
        const qint64 id = env.cacheIdOfKey(key);
        // The file lies in the folder of its id under the name that the put below asks for, which
        // is how it can be recognised as already fetched.
        const QString cached = s->fileCacheManagers.audio().getCacheDirectory(id) + QStringLiteral("audio_HQ");
        QVERIFY(writeFile(cached, "song"));
        // No server is set up at this address, so a download could not deliver the file; the path
        // returned below has to come from the cache.
        const SongAudioSrc_c net(QStringLiteral("http://127.0.0.1:9/a.mp3"), SongAudioSrcInfo_c{.type = MySrcType_e::UrlLink});
        // Records the use of the id before the list of its files is asked for.
        waitOrThrow(s->fileCacheManagers.audio().addUse(id, MySrc_c<MySrcInfo_c>(QString::number(id), MySrcInfo_c{MySrcType_e::LocalCacheId})));
        const std::optional<QStringList> files = waitOrThrow(env.getCacheFilelist(id));
        QVERIFY(files && files->size() == 1);
        QCOMPARE(waitOrThrow(env.putSrcToDirFile({id, net, std::nullopt, QStringLiteral("audio_HQ")}, {})), files->first());
        // The hook tells files by their place: the path in the cache is accepted, one in the Music
        // folder is not.
        QVERIFY(env.isCacheFile(files->first()));
        QVERIFY(!env.isCacheFile(QDir::homePath() + QStringLiteral("/Music/a.mp3")));
    }

    // No file k1 is written, so the address comes from the key and the image cache folder alone.
    // cleanPath folds the doubled slashes that the joined path contains.
    void pictureHook()
    {
        SrcStore *s = start();
        const MySrcImage_c cover(QStringLiteral("k1"), MySrcInfo_c{MySrcType_e::LocalCacheId});
        QCOMPARE(cover.toUri(), QUrl::fromLocalFile(QDir::cleanPath(s->fileCacheManagers.image().getCacheDirPath() + QStringLiteral("/k1"))));
    }

    // Picture addresses relative to the maker's service resolve against the service address of
    // the moment.
    void relativePictureOnService_data()
    {
        // The kind travels as an int and is turned back into the enum in the test.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("kind");
        QTest::addRow("api source link") << "/api/src/image/1.png" << int(MySrcType_e::UrlLink);
        QTest::addRow("image path") << "/src/image/a.jpg" << int(MySrcType_e::MyLink);
        QTest::addRow("dot image path") << "./src/image/a.jpg" << int(MySrcType_e::MyId);
    }
    void relativePictureOnService()
    {
        QFETCH(QString, value);
        QFETCH(int, kind);
        // The start hands over the hooks that picture references use to resolve themselves.
        start();
        const MySrcImage_c picture(value, MySrcInfo_c{MySrcType_e(kind)});
        // The address ends with "/": joined with one slash.
        QCOMPARE(picture.toUri(), QUrl(MyUrl_e::myUrl_prefix + (value.startsWith(u'/') ? value.mid(1) : value)));
        QCOMPARE(picture.toUri()->host(), QUrl(MyUrl_e::myUrl_prefix).host());

        const QString before = MyUrl_e::myUrl_prefix;
        // The same picture object is asked again after the address has changed, which shows that
        // it does not keep the first result.
        MyUrl_e::myUrl_prefix = QStringLiteral("http://127.0.0.1:8123/");
        QCOMPARE(picture.toUri(), QUrl(QStringLiteral("http://127.0.0.1:8123/") + (value.startsWith(u'/') ? value.mid(1) : value)));
        // The prefix is shared by the whole program, so the old one is put back for the next row.
        MyUrl_e::myUrl_prefix = before;
    }
};

// Pictures are resolved to addresses and not drawn, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestSrcStore)
#include "tst_srcstore.moc"
