// The static file operations of the source store and its two settings records.

#include "CacheTestUtil.h"
#include "MyCacheConfig_c.h"
#include "MySrcFileOps_c.h"
#include "MyStackTrace.h"
#include "SongEntity.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace std::chrono_literals;

// Checks the static path, decoding, MIME and file writing functions of MySrcFileOps_c, and the
// JSON form and limits of MyCacheConfig_c and MyDownloadConfig_c. Slots ending in _data fill a
// table, and Qt Test runs the slot of the same name once per row. The slots keep no member state,
// but several write real files below the home folder, so they use different paths there. Where
// logging matters, a local SevereLog is created before the call and its entries are compared
// afterwards.
class TestSrcFiles : public QObject {
    Q_OBJECT

    static QString fixture(const QString &name)
    {
        return qEnvironmentVariable("TESSELO_SOURCE_DIR") + QStringLiteral("/tests/cache/fixtures/") + name;
    }

private slots:
    // Slots below create files under the home folder. When this check fails, Qt Test runs none of
    // them, so nothing is written.
    void initTestCase() { QVERIFY(QDir::homePath().startsWith(qEnvironmentVariable("TESSELO_TEST_ROOT"))); }

    void fileRoots()
    {
        // The order of the roots matters: the first one becomes the default parent of the download
        // folder. value() gives an empty string for an index past the end, so a short list fails
        // the comparison instead of asserting.
        const std::optional<QStringList> roots = MySrcFileOps_c::getFilesDirectory();
        QVERIFY(roots);
        QCOMPARE(roots->value(0), QDir::homePath() + QStringLiteral("/Downloads"));
        QCOMPARE(roots->value(1), QDir::homePath());
        for (const QString &root : *roots) {
            // This is a plain text prefix test, so it refuses a system folder itself and
            // everything below it.
            for (const char *system : {"/proc", "/sys", "/dev", "/usr", "/etc", "/boot"})
                QVERIFY2(!root.startsWith(QLatin1String(system)), qPrintable(root));
        }
        MyDownloadConfig_c download;
        QCOMPARE(download.getDownloadBasePath(roots), QDir::homePath() + QStringLiteral("/Downloads/lorimel/"));
        // Without any root there is no default to fall back on, and the result is nullopt rather
        // than a path built from an empty string.
        QCOMPARE(download.getDownloadBasePath(std::nullopt), std::nullopt);
        download.basePath = QStringLiteral("relative/folder");   // never below the working folder
        QCOMPARE(download.getDownloadBasePath(roots), QDir::homePath() + QStringLiteral("/Downloads/lorimel/"));
    }

    void decodeFixtures_data()
    {
        QTest::addColumn<QString>("file");
        // Counts the failed decoding attempts. UTF-8 is tried first, so the other two files log
        // one failure each before the right decoder succeeds.
        QTest::addColumn<int>("loggedFailures");
        QTest::addRow("utf-8") << "lyric-utf8.lrc" << 0;
        QTest::addRow("utf-16 le with mark") << "lyric-utf16le.lrc" << 1;
        QTest::addRow("gbk") << "lyric-gbk.lrc" << 1;
    }
    void decodeFixtures()
    {
        QFETCH(QString, file);
        QFETCH(int, loggedFailures);
        SevereLog log;
        const std::optional<QString> text = MySrcFileOps_c::readFileToString(fixture(file), 1 << 20);
        // All three fixtures hold the same text. The comparison would also fail if a byte order
        // mark survived as a first character.
        QCOMPARE(text, QStringLiteral("[00:01.00]你好，世界\n[00:02.50]测试歌词 ABC\n"));
        QCOMPARE(log.entries.size(), loggedFailures);
        for (const QString &entry : std::as_const(log.entries))
            QVERIFY2(entry.contains(fixture(file)), qPrintable(entry));   // the path is in the entry
    }

    void decodeBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<QStringList>("logged");
        const QString hello = QStringLiteral("你好");
        // Empty input is a success with empty text, which callers can tell apart from nullopt, the
        // result for bytes that no decoder accepts.
        QTest::addRow("empty") << QByteArray() << std::optional<QString>(QString()) << QStringList();
        QTest::addRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBFok") << std::optional<QString>("ok") << QStringList();
        // After the mark FE FF come 4F60 and 597D, the code units of the two characters in hello.
        QTest::addRow("utf-16 be") << QByteArray("\xFE\xFF\x4F\x60\x59\x7D", 6) << std::optional<QString>(hello)
                                   << QStringList{"utf-8 decode faild"};
        // FF FE opens both the UTF-16 and the UTF-32 little endian marks, and only the two zero
        // bytes after it tell them apart. Read as UTF-16, the text would contain null characters.
        // The explicit length is needed because the literal would otherwise end at its first zero
        // byte.
        QTest::addRow("utf-32 le, not read as utf-16")
            << QByteArray("\xFF\xFE\x00\x00\x60\x4F\x00\x00\x7D\x59\x00\x00", 12) << std::optional<QString>(hello)
            << QStringList{"utf-8 decode faild"};
        // The bytes 00 D8 form D800, a high surrogate, but FFFF follows instead of a low one. GBK
        // is then tried and fails too, as FF cannot start a character there.
        QTest::addRow("utf-16 with a lone surrogate, no gbk either")
            << QByteArray("\xFF\xFE\x00\xD8\xFF\xFF", 6) << std::optional<QString>()
            << QStringList{"utf-8 decode faild", "utf-16 decode faild", "gbk decode faild"};
        // C4 E3 is a whole character, while BA is a first byte with no second. The result is
        // nullopt, not the part that could be read. With no mark present, UTF-16 is not tried and
        // leaves no entry.
        QTest::addRow("cut gbk") << QByteArray("\xC4\xE3\xBA") << std::optional<QString>()
                                 << QStringList{"utf-8 decode faild", "gbk decode faild"};
    }
    void decodeBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<QString>, expected);
        QFETCH(QStringList, logged);
        SevereLog log;
        QCOMPARE(MySrcFileOps_c::toUtf8String(bytes), expected);
        // Comparing the whole list fixes the order of the attempts as well as their number.
        QCOMPARE(log.prefixes(), logged);
    }

    void readMissingFile()
    {
        SevereLog log;
        QCOMPARE(MySrcFileOps_c::readFileToString(QDir::homePath() + QStringLiteral("/none.lrc"), 1 << 20), std::nullopt);
        // A missing file is an ordinary answer and is not logged, unlike bytes that fail to
        // decode.
        QVERIFY(log.entries.isEmpty());
    }

    void mimeType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QByteArray>>("head");
        QTest::addColumn<std::optional<QString>>("expected");
        // The length is given because the literal contains zero bytes: 8 bytes of signature, 4 of
        // chunk length and 4 of chunk name make 16.
        const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
        QTest::addRow("by name") << "cover.jpg" << std::optional<QByteArray>() << std::optional<QString>("image/jpeg");
        QTest::addRow("by bytes, no name") << "" << std::optional<QByteArray>(png) << std::optional<QString>("image/png");
        // Neither the name nor the bytes say anything here, and the answer is nullopt instead of a
        // generic fallback type.
        QTest::addRow("unknown") << "blob" << std::optional<QByteArray>(QByteArray("\x01\x02\x03", 3))
                                 << std::optional<QString>();
    }
    void mimeType()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QByteArray>, head);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(MySrcFileOps_c::getFileMimeType(name, head), expected);
    }

    void imageCacheFiles()
    {
        const QString base = QDir::homePath() + QStringLiteral("/base");
        QCOMPARE(MySrcFileOps_c::writeTemp(QByteArray(), QStringLiteral("a"), base), std::nullopt);
        QVERIFY(!QDir(base).exists());   // no bytes: nothing created

        SongAudioSrc_c song(QStringLiteral("/music/a.flac"), SongAudioSrcInfo_c{.type = MySrcType_e::Local});
        // The id holds just the key derived from the song, not a path. Passed as the name to
        // writeTempToSrc, it becomes the file name, and the source returned there has the type
        // LocalCache and a full path.
        const MySrc_c<MySrcInfo_c> id = MySrcFileOps_c::getAudioIconLocalCacheId(song);
        QCOMPARE(id.info.type, MySrcType_e::LocalCacheId);
        QCOMPARE(id.src, SongEntity_c::audioSrcToKey(song));
        const std::optional<MySrc_c<MySrcInfo_c>> written = MySrcFileOps_c::writeTempToSrc("cover", id.src, base);
        QVERIFY(written);
        QCOMPARE(written->info.type, MySrcType_e::LocalCache);
        // The doubled slashes belong to the expected string, so tidying the path would break this
        // comparison. The file system reads them as single ones.
        QCOMPARE(written->src, base + QStringLiteral("//lorimel//image//") + id.src);
        QCOMPARE(readAll(written->src), QByteArray("cover"));

        // Both climbing names would resolve from the image folder to lorimel/escape, the second
        // one after a harmless first part. The empty name would leave only the folder itself.
        for (const QString &bad : {QStringLiteral("../escape"), QStringLiteral("x/../../escape"), QStringLiteral("")})
            QCOMPARE(MySrcFileOps_c::writeTemp("x", bad, base), std::nullopt);
        QVERIFY(!QFile::exists(base + QStringLiteral("/lorimel/escape")));
    }

    void saveFile()
    {
        const QString base = QDir::homePath() + QStringLiteral("/Downloads/lorimel/");
        // With false as the last argument the folder is created but the file is not. The call
        // below that omits the argument takes the creating path.
        const std::optional<QString> planned = MySrcFileOps_c::saveFileIn(base, QStringLiteral("A - B.mp3"), "/music/", false);
        QCOMPARE(planned, base + QStringLiteral("/music/") + QStringLiteral("/A - B.mp3"));
        QVERIFY(QDir(base + QStringLiteral("music")).exists());
        QVERIFY(!QFile::exists(*planned));   // the caller can tell a new name from an old one

        QVERIFY(writeFile(*planned, "old"));
        QCOMPARE(MySrcFileOps_c::saveFileIn(base, QStringLiteral("A - B.mp3"), "/music/"), planned);
        QCOMPARE(readAll(*planned), QByteArray("old"));   // creating keeps an existing file

        QCOMPARE(MySrcFileOps_c::saveFileIn(std::nullopt, QStringLiteral("a"), "/music/"), std::nullopt);
        QCOMPARE(MySrcFileOps_c::saveFileIn(base, QStringLiteral("../../x"), "/music/"), std::nullopt);
        // From Downloads/lorimel, the folder /../../ leads up to the home folder, so the file
        // would land at the path checked next.
        QCOMPARE(MySrcFileOps_c::saveFileIn(base, QStringLiteral("x"), "/../../"), std::nullopt);
        QVERIFY(!QFile::exists(QDir::homePath() + QStringLiteral("/x")));
    }

    void privateFile()
    {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(MySrcFileOps_c::getSaveToPrivateDirectoryFilePath(QStringLiteral("bg.png")),
                 docs + QStringLiteral("//lorimel//bg.png"));
        QCOMPARE(MySrcFileOps_c::getSaveToPrivateDirectoryFilePath(QStringLiteral("../bg.png")), std::nullopt);
    }

    void cacheConfigJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<MyCacheConfig_c>("expected");
        MyCacheConfig_c onlyBase;
        onlyBase.basePath = QStringLiteral("/data/cache");
        // Each of these three values differs from its default (false, true and 1800), so a key
        // that was ignored while reading would show up.
        MyCacheConfig_c changed;
        changed.autoCleanWhenClose = true;
        changed.doCacheNetworkMusic = false;
        changed.allowCacheSongDurationLimit = 600;
        QTest::addRow("empty object") << "{}" << true << MyCacheConfig_c();
        QTest::addRow("only a base path") << R"({"basePath":"/data/cache"})" << true << onlyBase;
        // A null base path reads the same as a missing one. The flag is already true by default,
        // so the expected record is the default one.
        QTest::addRow("null base path") << R"({"basePath":null,"checkAudioCache":true})" << true << MyCacheConfig_c();
        QTest::addRow("changed") << R"({"autoCleanWhenClose":true,"doCacheNetworkMusic":false,"allowCacheSongDurationLimit":600})"
                                 << true << changed;
        QTest::addRow("flag as text") << R"({"doTipWhenClose":"true"})" << false << MyCacheConfig_c();
        // Types are strict: a real number is refused even when its value is whole and equals the
        // default.
        QTest::addRow("limit as real") << R"({"allowCacheSongDurationLimit":1800.0})" << false << MyCacheConfig_c();
        QTest::addRow("base path as number") << R"({"basePath":7})" << false << MyCacheConfig_c();
        QTest::addRow("a list") << "[1]" << false << MyCacheConfig_c();
        QTest::addRow("not json") << "{basePath" << false << MyCacheConfig_c();
    }
    void cacheConfigJson()
    {
        QFETCH(QString, json);
        QFETCH(bool, valid);
        QFETCH(MyCacheConfig_c, expected);
        try {
            const MyCacheConfig_c c = MyCacheConfig_c::fromJsonStr(json);
            // Reaching this line means that nothing was thrown, so a row marked invalid fails
            // here. The catch block covers the opposite case, a valid row that was refused.
            QVERIFY(valid);
            QCOMPARE(c, expected);
            QCOMPARE(MyCacheConfig_c::fromJsonStr(c.toJsonStr()), c);
        } catch (const MyException &) {
            QVERIFY(!valid);
        }
    }

    void cacheConfigWritten()
    {
        // The exact text pins the key order, the compact form and that an unset base path is
        // written as null. The adjacent literals join into one string.
        QCOMPARE(MyCacheConfig_c().toJsonStr(),
                 QStringLiteral(R"({"basePath":null,"autoCleanWhenClose":false,"doTipWhenClose":false,)"
                                R"("doCacheNetworkMusic":true,"checkAudioCache":true,"checkLocalSongImageCache":true,)"
                                R"("checkNetworkImageCache":true,"allowCacheSongDurationLimit":1800})"));
        QCOMPARE(MyDownloadConfig_c{QStringLiteral("/d")}.toJsonStr(), QStringLiteral(R"({"basePath":"/d"})"));
        QCOMPARE(MyDownloadConfig_c::fromJsonStr(QStringLiteral(R"({"basePath":null})")), MyDownloadConfig_c());
        QVERIFY_THROWS_EXCEPTION(MyException, MyDownloadConfig_c::fromJsonStr(QStringLiteral(R"({"basePath":1})")));
    }

    void cacheBase()
    {
        MyCacheConfig_c c;
        // The argument is the fallback, used as long as no base path has been chosen.
        QCOMPARE(c.getCacheBasePath(QStringLiteral("/t")), QStringLiteral("/t"));
        c.basePath = QStringLiteral("/chosen");
        QCOMPARE(c.getCacheBasePath(QStringLiteral("/t")), QStringLiteral("/chosen"));
        c.basePath = QString();   // an empty base would put the cache below the root folder
        QCOMPARE(c.getCacheBasePath(QStringLiteral("/t")), QStringLiteral("/t"));
    }

    void durationLimit()
    {
        MyCacheConfig_c c;
        // The lower bound is 5 minutes, inclusive. A refused value of 299 seconds leaves the field
        // at 1800, while 5 minutes is stored as 300 seconds and reported as 300000 milliseconds.
        QVERIFY(!c.setAllowCacheSongDurationLimit(4min + 59s));
        QCOMPARE(c.allowCacheSongDurationLimit, 1800);
        QVERIFY(c.setAllowCacheSongDurationLimit(5min));
        QCOMPARE(c.allowCacheSongDurationLimitMs(), 300000);
    }
};

QTEST_GUILESS_MAIN(TestSrcFiles)
#include "tst_srcfiles.moc"
