// The local-file filter: its JSON, the extension pattern and the size test.
#include "EntityTestUtil.h"
#include "MyLocalFileConfig.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {


// Creates a file of exactly size bytes by resizing it, with no content written. A null path
// reports failure, so callers check isEmpty(). The file lives as long as dir, which removes its
// folder when destroyed.
QString makeFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        return QString();
    return path;
}

} // namespace

// Where a test holds a LogCapture, it is created before the call being watched; an empty lines()
// then means that nothing of level Severe or above was logged.
class TestLocalFileConfig : public QObject {
    Q_OBJECT

private slots:
    void fixtureRoundTrip()
    {
        LogCapture log;
        const QByteArray text = fixture(u"localfileconfig.json"_s);
        // fixture() gives empty bytes when the file cannot be opened, so this tells a missing
        // fixture from a reading error.
        QVERIFY(!text.isEmpty());
        const MyLocalFileConfig_c c = MyLocalFileConfig_c::fromJsonStr(QString::fromUtf8(text));
        // Compared byte by byte, so key order, spacing and number format must match the fixture
        // too.
        QCOMPARE(c.toString().toUtf8(), text);
        QCOMPARE(c.paths, (QStringList{u"/home/u/Music"_s, u"/mnt/音乐"_s}));
        QCOMPARE(c.order, MySortOrder_e::Desc);
        QCOMPARE(c.type, MyLocalFileSortType_e::Artist);
        QCOMPARE(c.calcHashType, SongHashCalcType_e::Increment);
        // The size of the default list, since the reader does not take over the stored fragments.
        QCOMPARE(c.fileEXT().size(), 34);
        QCOMPARE(log.lines(), QStringList());
        // Every enumeration value writes a code that reads back to itself.
        for (int t = 0; t <= int(MyLocalFileSortType_e::Rand); ++t)
            for (int h = 0; h <= int(SongHashCalcType_e::All); ++h)
                for (auto o : {MySortOrder_e::Asc, MySortOrder_e::Desc}) {
                    // Uses the default fragments because those are what the reader sets. The loops
                    // above count on the codes running from 0 up to Rand and All.
                    const MyLocalFileConfig_c x({}, {}, MyLocalFileFindType_e::FastBySystem, 0, MyLocalFileConfig_c::defaultFileEXT(),
                                                o, MyLocalFileSortType_e(t), SongHashCalcType_e(h));
                    QCOMPARE(MyLocalFileConfig_c::fromJsonStr(x.toString()), x);
                }
    }

    void reading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("hash");
        QTest::addColumn<double>("limit");
        QTest::addRow("empty object") << u"{}"_s << int(MyLocalFileSortType_e::Name) << int(MySortOrder_e::Asc)
                                      << int(SongHashCalcType_e::None) << -1.0;
        // An unknown number falls back to the same default as a missing key and is not logged as
        // an error.
        QTest::addRow("unknown codes") << J("{'type':9,'order':0,'calcHashType':7}") << int(MyLocalFileSortType_e::Name)
                                       << int(MySortOrder_e::Asc) << int(SongHashCalcType_e::None) << -1.0;
        // Pins the stored codes: type 3 is Size, order 1 is Desc and calcHashType 3 is All.
        // Renumbering an enumeration would change the meaning of saved configurations.
        QTest::addRow("known codes") << J("{'type':3,'order':1,'calcHashType':3,'limitSize':1.5}") << int(MyLocalFileSortType_e::Size)
                                     << int(MySortOrder_e::Desc) << int(SongHashCalcType_e::All) << 1.5;
        // A whole number without a fraction part is the same size, not a broken configuration.
        QTest::addRow("limit as integer") << J("{'paths':['/m'],'limitSize':512000}") << int(MyLocalFileSortType_e::Name)
                                          << int(MySortOrder_e::Asc) << int(SongHashCalcType_e::None) << 512000.0;
    }
    void reading()
    {
        QFETCH(QString, json);
        QFETCH(int, type);
        QFETCH(int, order);
        QFETCH(int, hash);
        QFETCH(double, limit);
        LogCapture log;
        const MyLocalFileConfig_c c = MyLocalFileConfig_c::fromJsonStr(json);
        // The table carries the enumerations as int, hence the casts.
        QCOMPARE(int(c.type), type);
        QCOMPARE(int(c.order), order);
        QCOMPARE(int(c.calcHashType), hash);
        QCOMPARE(c.limitSize, limit);
        QCOMPARE(log.lines(), QStringList());
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addRow("not JSON") << u"{"_s;
        QTest::addRow("paths not a list") << J("{'paths':'/m'}");
        QTest::addRow("path not a text") << J("{'paths':[1]}");
        // The path list is valid here, yet it is dropped along with the bad field.
        QTest::addRow("findType as text") << J("{'paths':['/m'],'findType':'1'}");
        QTest::addRow("limitSize as text") << J("{'paths':['/m'],'limitSize':'5'}");
    }
    void malformed()
    {
        QFETCH(QString, json);
        LogCapture log;
        // One field of the wrong type discards the whole configuration: the result equals a
        // freshly built one, with no half-read values.
        QCOMPARE(MyLocalFileConfig_c::fromJsonStr(json), MyLocalFileConfig_c({}, {}));
        // Exactly one entry is expected, however the text is broken.
        QCOMPARE(log.lines(), QStringList{u"Global/Json 解析失败"_s});
    }

    // The stored fragments are not read back: each owner sets its own list.
    void fileEXTNotRead()
    {
        // J() turns ' into " and the C++ literal leaves two backslashes, which JSON reads as one,
        // so the stored fragment is \.lrc. If it were used, a.lrc would pass and a.mp3 would not.
        const MyLocalFileConfig_c c = MyLocalFileConfig_c::fromJsonStr(J("{'fileEXT':['\\\\.lrc']}"));
        QCOMPARE(c.fileEXT(), MyLocalFileConfig_c::defaultFileEXT());
        QVERIFY(c.isAllow_fileEXT(u"a.mp3"_s));
        QVERIFY(!c.isAllow_fileEXT(u"a.lrc"_s));
    }

    void extension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("passes");
        QTest::addRow("upper case") << u"/m/A.MP3"_s << true;
        QTest::addRow("mixed case") << u"/m/a.Mp3"_s << true;
        // The extension must stand at the very end of the path.
        QTest::addRow("partial download") << u"/m/a.mp3.part"_s << false;
        // The dot belongs to the match; ending in the letters mp3 is not enough.
        QTest::addRow("no dot") << u"/m/amp3"_s << false;
        QTest::addRow("rm") << u"/m/a.rm"_s << true;
        // Shows that "rm" does not match as the mere beginning of a longer extension.
        QTest::addRow("rmvb") << u"/m/a.rmvb"_s << false;
        QTest::addRow("folder named .mp3") << u"/m/x.mp3/readme"_s << false;
        QTest::addRow("chinese name") << u"/音乐/晴天.flac"_s << true;
        QTest::addRow("3gp") << u"clip.3gp"_s << true;
    }
    void extension()
    {
        QFETCH(QString, path);
        QFETCH(bool, passes);
        // Built without a fragment list, so the default one applies.
        const MyLocalFileConfig_c c({}, {});
        QCOMPARE(c.isAllow_fileEXT(path), passes);
    }

    void patternChanges()
    {
        // An explicitly empty list lets no file through, whereas leaving the argument out selects
        // the defaults.
        MyLocalFileConfig_c c({}, {}, MyLocalFileFindType_e::BySoft, -1, {});
        QVERIFY(!c.isAllow_fileEXT(u"a.mp3"_s));
        // Fragments are regular expressions, so the dot is escaped. The new list takes effect at
        // once, and case is still ignored.
        c.setFileEXT({u"\\.lrc"_s});
        QVERIFY(c.isAllow_fileEXT(u"a.LRC"_s));
        LogCapture log;
        // An unclosed group is not a valid expression, so the pattern cannot be built and the
        // failure is logged.
        c.setFileEXT({u"("_s});
        QCOMPARE(log.lines(), QStringList{u"Global/初始化匹配文件后缀失败"_s});
        QVERIFY(c.isAllow_fileEXT(u"a.lrc"_s));   // the previous pattern stays
        // With a bad fragment from the start there is no earlier pattern to fall back on, so
        // nothing passes, not even a default extension.
        const MyLocalFileConfig_c broken({}, {}, MyLocalFileFindType_e::BySoft, -1, {u"["_s});
        QVERIFY(!broken.isAllow_fileEXT(u"a.mp3"_s));
    }

    void size()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // One byte under the limit of 512000 used below, while the next file meets it exactly: the
        // limit itself is allowed.
        const QString small = makeFile(dir, u"small.mp3"_s, 511999);
        const QString exact = makeFile(dir, u"exact.mp3"_s, 512000);
        // Just a path; the file is never created.
        const QString missing = dir.filePath(u"gone.mp3"_s);
        QVERIFY(!small.isEmpty() && !exact.isEmpty());
        const MyLocalFileConfig_c lib({}, {}, MyLocalFileFindType_e::BySoft, 512000);
        QVERIFY(!lib.isAllow(small));
        QVERIFY(lib.isAllow(exact));
        // With a positive limit, a file that does not exist is refused although its extension
        // fits.
        QVERIFY(!lib.isAllow(missing));
        // Large enough at 600000 bytes but with the wrong extension: both tests have to pass.
        QVERIFY(!lib.isAllow(makeFile(dir, u"big.txt"_s, 600000)));
        // A limit of zero or below switches the size test off, so even the missing file passes on
        // its extension alone.
        for (double limit : {-1.0, 0.0}) {
            const MyLocalFileConfig_c any({}, {}, MyLocalFileFindType_e::BySoft, limit);
            QVERIFY(any.isAllow(missing));
            QVERIFY(any.isAllow_size(missing));
        }
    }
};

QTEST_GUILESS_MAIN(TestLocalFileConfig)
#include "tst_localfileconfig.moc"
