// The local library's scan over a small generated tree in the test's home, with a real database:
// which files the roots rule and the filter take and what their tags give, custom and ignored
// folders, bad input, full against incremental scans, a restart, one walk for two callers, the
// start-up scan and the playlist loader of pid 101.
#include "LibraryTestSupport.h"

#include "MyLocalScan.h"
#include "MyLocalSongInfo.h"
#include "MySrcFileOps_c.h"
#include "MyStackTrace.h"
#include "MyViewStr.h"
#include "PlaylistStore.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace libtest;

namespace {

const QString fixtures = u".fixtures"_s;   // below a top-level "." entry: only custom paths reach it

// Drops order and duplicates, so a comparison of two such sets proves which files were found but
// not how often. Tests that care about duplicates compare the list's size or call run.countOf as
// well.
QSet<QString> asSet(const QStringList &list) { return QSet<QString>(list.cbegin(), list.cend()); }

// Turns paths relative to the home into the absolute ones that run.paths() returns, as a set to
// compare with asSet().
QSet<QString> atAll(const QStringList &relative)
{
    QSet<QString> out;
    for (const QString &r : relative)
        out.insert(at(r));
    return out;
}

// What a root scan of the tree finds, relative to the home.
const QStringList rootScanFinds{u"Music/tagged.mp3"_s, u"Music/two.flac"_s,        u"Music/b.FLAC"_s,
                                u"Music/a.MP3"_s,      u"Music/exact.mp3"_s,       u"Music/deep/er/.hidden.mp3"_s,
                                u"Downloads/d.mp3"_s,  u"Music/broken.mp3"_s};

} // namespace

// The fixture tree is built once and shared by every test, while the database and the library
// start afresh for each test and each data row. A test that changes or adds a file of the tree
// therefore has to put it back, because others count the files and compare their tags and covers.
class TestLocalScan : public QObject {
    Q_OBJECT

    Media media;
    LibraryRun run;

    PlaylistLocalLibrary &lib() { return *run.lib; }

    // Takes paths relative to the home and makes them the library's custom folders. Such folders
    // replace the root scan: only what lies below them is expected in the result afterwards.
    void useScanPaths(const QStringList &relative)
    {
        QStringList paths;
        for (const QString &r : relative)
            paths << at(r);
        lib().setScanPaths(paths);
    }

private slots:
    // Builds the whole tree before the first test. Each unwanted file differs from a wanted one in
    // a single respect (place, size, extension or being a link), so a failing row points at one
    // rule. A skip in here makes Qt Test skip all the tests of the class.
    void initTestCase()
    {
        if (!hasFfmpeg())
            QSKIP("ffmpeg is needed to make the audio fixtures");
        // The log checks look for the Chinese text of the read error, so the locale has to be
        // fixed before a test runs.
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(u"zh_CN"_s));
        QVERIFY(media.make(qEnvironmentVariable("TESSELO_TEST_ROOT", QDir::tempPath()) + u"/media"_s));

        // The artist text carries both separators, "/" and ";", and the album has a space inside.
        // categories() needs these to show how keys are split and stripped. The 600000 bytes keep
        // the file clear of the 512000-byte limit.
        QVERIFY(media.taggedMp3(at(u"Music/tagged.mp3"_s), u"晴天"_s, u"A / B;C"_s, u"叶 惠美"_s, 600000, media.cover1));
        QVERIFY(copyTo(media.flac, at(u"Music/two.flac"_s)) && padTo(at(u"Music/two.flac"_s), 600000));
        // The same bytes as two.flac; only the upper-case extension differs. The file is taken all
        // the same, but its title then comes from the file name and its cover stays empty.
        QVERIFY(copyTo(media.flac, at(u"Music/b.FLAC"_s)) && padTo(at(u"Music/b.FLAC"_s), 600000));
        QVERIFY(media.taggedMp3(at(u"Music/a.MP3"_s), u"Upper"_s, u"U"_s, u"UA"_s));
        // The size limit is 500 * 1024 = 512000 bytes. This file is one byte short of it and the
        // next one meets it exactly, so the pair tells "at least" from "more than".
        QVERIFY(media.taggedMp3(at(u"Music/small.mp3"_s), u"small"_s, {}, {}, 511999));
        QVERIFY(copyTo(media.mp3, at(u"Music/exact.mp3"_s)) && padTo(at(u"Music/exact.mp3"_s), 512000));
        // Checks the fixtures themselves: were the padding off by a byte, the two boundary rows
        // could pass or fail without saying anything about the filter.
        QCOMPARE(QFileInfo(at(u"Music/small.mp3"_s)).size(), 511999);
        QCOMPARE(QFileInfo(at(u"Music/exact.mp3"_s)).size(), 512000);
        // No title is given, so the name must come from the file name. Two folders down, a leading
        // dot does not keep a file out; that rule concerns top-level entries of a root.
        QVERIFY(media.taggedMp3(at(u"Music/deep/er/.hidden.mp3"_s), {}, u"H"_s, {}));
        // This file and the next are proper tagged songs, so their place below a skipped top-level
        // folder is the one thing that can keep them out.
        QVERIFY(media.taggedMp3(at(u".git/x.mp3"_s), u"x"_s, {}, {}));
        QVERIFY(media.taggedMp3(at(u"$RECYCLE.BIN/y.mp3"_s), u"y"_s, {}, {}));
        QVERIFY(media.taggedMp3(at(u"Downloads/d.mp3"_s), u"d"_s, u"D"_s, {}));
        // Both files are well over the size limit. The first is left out for not being an audio
        // file by name, the second is taken although no tag can be read from it.
        QVERIFY(writeFile(at(u"Music/notes.txt"_s), QByteArray(600000, 'n')));
        QVERIFY(writeFile(at(u"Music/broken.mp3"_s), QByteArray(600000, '\xff')));
        // Following the first link would add tagged.mp3 under a second path. The second link
        // points back at its own parent, so a walk that followed it would meet the same files
        // again below Music/loop.
        QVERIFY(QFile::link(at(u"Music/tagged.mp3"_s), at(u"Music/link.mp3"_s)));
        QVERIFY(QFile::link(at(u"Music"_s), at(u"Music/loop"_s)));
        // "晴天.mp3" with its name in GBK: not UTF-8, so the text of its name opens nothing.
        QVERIFY(writeRawName(at(u"Music"_s), QByteArray("\xc7\xe7\xcc\xec.mp3"), 600000));

        // Custom folders only: a top-level ".git" inside, a nested folder.
        QVERIFY(media.taggedMp3(at(fixtures + u"/Custom/.git/z.mp3"_s), u"z"_s, {}, {}));
        // Lies in Custom and in Custom/sub. customPaths() gives both as scan folders to show that
        // the file is still added once.
        QVERIFY(media.taggedMp3(at(fixtures + u"/Custom/sub/s.mp3"_s), u"s"_s, {}, {}));
        // Ignore rules by whole path components.
        QVERIFY(media.taggedMp3(at(fixtures + u"/Ign/Music/x.mp3"_s), u"x"_s, {}, {}));
        QVERIFY(media.taggedMp3(at(fixtures + u"/Ign/Music/Live/l.mp3"_s), u"l"_s, {}, {}));
        // Music2 begins with the text "Music", so ignoring Music by a plain text prefix would
        // wrongly drop this file too.
        QVERIFY(media.taggedMp3(at(fixtures + u"/Ign/Music2/m2.mp3"_s), u"m2"_s, {}, {}));
    }

    // The wipe comes before the open, so the library starts without rows or settings of the
    // previous test. Data rows go through here as well, so each row of rootScan() makes a scan of
    // its own.
    void init()
    {
        LibraryRun::wipe();
        run.open();
    }
    void cleanup() { run.close(); }

    // --- what a root scan takes ---------------------------------------------------------------

    void rootScan_data()
    {
        // For rows with found == false the last four columns are fillers: rootScan() returns
        // before it compares them. The rows can use media.cover1 because initTestCase() has run by
        // the time they are built.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QByteArray>("cover");
        const QByteArray none;
        QTest::addRow("tagged MP3") << u"Music/tagged.mp3"_s << true << u"晴天"_s << u"A / B;C"_s << u"叶 惠美"_s << media.cover1;
        // The file holds two pictures, and the first cover of the fixtures is the one that must be
        // chosen.
        QTest::addRow("FLAC, lower-case fields, two pictures")
            << u"Music/two.flac"_s << true << u"Lower"_s << u"Lin"_s << u"Al bum"_s << media.cover1;
        QTest::addRow("b.FLAC is read for ID3") << u"Music/b.FLAC"_s << true << u"b"_s << QString() << QString() << none;
        QTest::addRow("a.MP3 passes") << u"Music/a.MP3"_s << true << u"Upper"_s << u"U"_s << u"UA"_s << none;
        QTest::addRow("511999 bytes") << u"Music/small.mp3"_s << false << QString() << QString() << QString() << none;
        // An untagged file: the name falls back to the file name without its extension, while
        // artist and album stay empty.
        QTest::addRow("512000 bytes") << u"Music/exact.mp3"_s << true << u"exact"_s << QString() << QString() << none;
        QTest::addRow(".hidden.mp3 deep inside")
            << u"Music/deep/er/.hidden.mp3"_s << true << u".hidden"_s << u"H"_s << QString() << none;
        QTest::addRow("top-level .git") << u".git/x.mp3"_s << false << QString() << QString() << QString() << none;
        QTest::addRow("top-level $RECYCLE.BIN") << u"$RECYCLE.BIN/y.mp3"_s << false << QString() << QString() << QString() << none;
        QTest::addRow("Downloads, a root inside home") << u"Downloads/d.mp3"_s << true << u"d"_s << u"D"_s << QString() << none;
        QTest::addRow("not audio") << u"Music/notes.txt"_s << false << QString() << QString() << QString() << none;
        QTest::addRow("a link is not followed") << u"Music/link.mp3"_s << false << QString() << QString() << QString() << none;
        QTest::addRow("broken file keeps its name") << u"Music/broken.mp3"_s << true << u"broken"_s << QString() << QString() << none;
        QTest::addRow("custom-only folder") << fixtures + u"/Custom/sub/s.mp3"_s << false << QString() << QString() << QString() << none;
    }
    void rootScan()
    {
        QFETCH(QString, file);
        QFETCH(bool, found);
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(QByteArray, cover);
        QVERIFY(run.scan());
        const std::optional<SongEntity_c> song = run.songAt(at(file));
        QCOMPARE(song.has_value(), found);
        if (!found)
            return;
        // songAt() hands back one song even if the path was added twice, so the count is checked
        // separately.
        QCOMPARE(run.countOf(at(file)), 1);
        QCOMPARE(song->name, title);
        QCOMPARE(song->artist, artist);
        QCOMPARE(song->info.album, album);
        QCOMPARE(song->type, 101);
        QCOMPARE(song->audio.first().info.type, MySrcType_e::Local);
        QCOMPARE(song->audio.first().info.size, QFileInfo(at(file)).size());
        QVERIFY(song->info.append_time.has_value());
        // A song without a picture has an empty icon source. With one, the source is an id in the
        // image cache rather than a path, and cGetTempFilePath() turns it into the file that holds
        // the picture's bytes.
        if (cover.isEmpty()) {
            QCOMPARE(song->icon.src, QString());
        } else {
            QCOMPARE(song->icon.info.type, MySrcType_e::LocalCacheId);
            QCOMPARE(readAll(MySrcFileOps_c::cGetTempFilePath(song->icon.src, MySrcFileOps_c::getTempDirectory())), cover);
        }
    }

    // A file whose cover changed after it was cached gets the new one on the next read; the
    // same cover read again leaves the cached file as it is.
    void coverFollowsTheFile_data()
    {
        QTest::addColumn<bool>("sameSize");
        QTest::addRow("another picture") << false;
        QTest::addRow("other bytes of the same size") << true;
    }
    // Calls readSong() directly with the song's path and the cache folder, so neither a library
    // nor a database takes part. The song is read three times: to fill the cache, to find it up to
    // date, and to find it outdated.
    void coverFollowsTheFile()
    {
        QFETCH(bool, sameSize);
        const QString file = media.dir + u"/covers/c.mp3"_s;   // outside the home: no scan sees it
        const QString cache = MySrcFileOps_c::getTempDirectory();
        QVERIFY(media.taggedMp3(file, u"C"_s, {}, {}, 600000, media.cover1));
        const std::optional<SongEntity_c> first = MyLocalScan_c::readSong({file, cache});
        QVERIFY(first && !first->icon.src.isEmpty());
        const QString coverFile = MySrcFileOps_c::cGetTempFilePath(first->icon.src, cache);
        QCOMPARE(readAll(coverFile), media.cover1);
        const QDateTime written = QFileInfo(coverFile).lastModified();
        // Lets the clock move on, so that a needless rewrite of the cached file would show as a
        // different modification time.
        QTest::qWait(20);
        QVERIFY(MyLocalScan_c::readSong({file, cache}));
        QCOMPARE(QFileInfo(coverFile).lastModified(), written);

        QByteArray other = media.cover2;
        // Inverts the last byte of the first cover, for example 0x00 to 0xff. Length and all other
        // bytes stay equal, so a check by size alone would keep the old picture.
        if (sameSize) {
            other = media.cover1;
            other[other.size() - 1] = char(~other[other.size() - 1]);
        }
        QVERIFY(media.taggedMp3(file, u"C"_s, {}, {}, 600000, other));
        const std::optional<SongEntity_c> again = MyLocalScan_c::readSong({file, cache});
        QVERIFY(again);
        // The id stays the same although the picture changed, so songs that already refer to it
        // show the new cover: the cached file is replaced under its old name.
        QCOMPARE(again->icon.src, first->icon.src);
        QCOMPARE(readAll(coverFile), other);
        QFile::remove(file);
    }

    // A cover whose cached file went missing is read from the song's file again.
    void coverMadeAgain()
    {
        QVERIFY(run.scan());
        const QString cache = MySrcFileOps_c::getTempDirectory();
        const SongEntity_c song = *run.songAt(at(u"Music/two.flac"_s));
        const QString coverFile = MySrcFileOps_c::cGetTempFilePath(song.icon.src, cache);
        QVERIFY(QFile::remove(coverFile));
        // Needs only the cache folder and the song's audio source. It reads the picture from the
        // audio file, writes it under the id the song already has, and returns that icon.
        const std::optional<MySrc_c<MySrcInfo_c>> icon = PlaylistLocalLibrary::loadLocalSongIcon(cache, song.audio.first());
        QVERIFY(icon);
        QCOMPARE(icon->src, song.icon.src);
        QCOMPARE(readAll(coverFile), media.cover1);
        // Two cases give no icon: a song whose file has no picture, and a source whose file does
        // not exist. The type is set by hand below so that the second source looks like one made
        // by a scan.
        QVERIFY(!PlaylistLocalLibrary::loadLocalSongIcon(cache, run.songAt(at(u"Music/a.MP3"_s))->audio.first()));
        SongAudioSrc_c gone(at(u"Music/gone.mp3"_s));
        gone.info.type = MySrcType_e::Local;
        QVERIFY(!PlaylistLocalLibrary::loadLocalSongIcon(cache, gone));
    }

    // A rescan looks the covers up in the image cache (by name, in the folder it opened): one
    // gone from there is written again, one that changed in its song's file is replaced, and
    // the others are left as they are.
    void rescanKeepsTheCoversInStep()
    {
        const QString tagged = at(u"Music/tagged.mp3"_s), two = at(u"Music/two.flac"_s);
        QVERIFY(run.scan());
        const QString cache = MySrcFileOps_c::getTempDirectory();
        // Gives the cached file of a song's cover, or an empty string when the library has no such
        // song. It asks the library on each call, so it sees the result of the latest scan.
        const auto coverOf = [&](const QString &file) {
            const std::optional<SongEntity_c> song = run.songAt(file);
            return song ? MySrcFileOps_c::cGetTempFilePath(song->icon.src, cache) : QString();
        };
        const QString taggedCover = coverOf(tagged), twoCover = coverOf(two);
        QVERIFY(!taggedCover.isEmpty() && !twoCover.isEmpty());
        QCOMPARE(readAll(twoCover), media.cover1);
        const QDateTime twoWritten = QFileInfo(twoCover).lastModified();
        QTest::qWait(20);
        // Changes the picture of one song and nothing else. After the rescan its cover file must
        // have new bytes under the same name, while the modification time of the other cover must
        // not move.
        QVERIFY(media.taggedMp3(tagged, u"晴天"_s, u"A / B;C"_s, u"叶 惠美"_s, 600000, media.cover2));

        QVERIFY(run.scan());
        QCOMPARE(coverOf(tagged), taggedCover);
        QCOMPARE(readAll(taggedCover), media.cover2);
        QCOMPARE(QFileInfo(twoCover).lastModified(), twoWritten);

        // Now the cached file is gone though the song's own file is unchanged, so comparing the
        // song's file with an earlier state would not be enough to notice it.
        QVERIFY(QFile::remove(twoCover));
        QVERIFY(run.scan());
        QCOMPARE(coverOf(two), twoCover);
        QCOMPARE(readAll(twoCover), media.cover1);
        // Puts the first cover back into the shared tree; rootScan() expects it there.
        QVERIFY(media.taggedMp3(tagged, u"晴天"_s, u"A / B;C"_s, u"叶 惠美"_s, 600000, media.cover1));
    }

    // The whole result: exactly these files, each once, with distinct ids, saved as rows.
    void rootScanFindsEachFileOnce()
    {
        LogCapture log;
        QVERIFY(run.scan());
        // The set shows that the right files were found and the size below that none came twice.
        // Ids and saved rows are then counted against the same number.
        QCOMPARE(asSet(run.paths()), atAll(rootScanFinds));
        QCOMPARE(run.paths().size(), rootScanFinds.size());
        QSet<qint64> sids;
        for (const SongEntity_c &s : lib().localSongs().song)
            sids.insert(s.sid);
        QCOMPARE(sids.size(), rootScanFinds.size());
        QCOMPARE(dbWait(run.db->localSong->findAll()).size(), rootScanFinds.size());
        QVERIFY(log.contains(u"文件读取错误"_s));   // the name in GBK
        QVERIFY(!lib().isLoadingLocalSongs());
    }

    // Songs reach the library in the walk's order (names sorted, depth first), in batches, even
    // when the first files take the longest to read.
    void songsArriveInWalkOrderInBatches()
    {
        // With one file per task each read can finish on its own, so later files overtake the slow
        // ones. Small batches make the eight songs arrive in several steps.
        lib().scanBatchSize = 3;
        lib().scanFilesPerTask = 1;
        // The two slowed files are the first two of the walk. If songs were passed on as their
        // reads finished, these would arrive last and the order check would fail.
        lib().scanReader = [](const QStringList &pathAndBase) {
            if (pathAndBase[0].endsWith(u"/d.mp3"_s) || pathAndBase[0].endsWith(u"/a.MP3"_s))
                QThread::msleep(150);
            return MyLocalSongInfo_c::loadLocalSongInfo(pathAndBase, true);
        };
        QAbstractItemModel *model = lib().songsModel();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QStringList arrived;
        int batches = 0;
        // The order is recorded as rows are inserted, because the library sorts its songs by name
        // once the scan is over and the walk order can't be seen any more.
        connect(model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) {
            ++batches;
            for (int row = first; row <= last; ++row)
                arrived << model->index(row, 0).data(PlaylistLocalSongsModel::PathRole).toString();
        });
        QVERIFY(run.scan());
        // A folder is walked at its own place among the files beside it: "deep" sorts after
        // "broken.mp3" and before "exact.mp3", so the hidden file comes between these two.
        const QStringList walkOrder{u"Downloads/d.mp3"_s,        u"Music/a.MP3"_s,     u"Music/b.FLAC"_s,
                                    u"Music/broken.mp3"_s,       u"Music/deep/er/.hidden.mp3"_s,
                                    u"Music/exact.mp3"_s,        u"Music/tagged.mp3"_s, u"Music/two.flac"_s};
        QStringList expected;
        for (const QString &r : walkOrder)
            expected << at(r);
        QCOMPARE(arrived, expected);
        // Eight songs at three to a batch need at least three insertions (3 + 3 + 2). Fewer than
        // eight shows that they did not come one by one.
        QVERIFY2(batches >= 3 && batches < expected.size(), qPrintable(QString::number(batches)));
        // After the scan the library is in its configured order (names).
        QCOMPARE(model->rowCount(), expected.size());
        QCOMPARE(model->index(0, 0).data(PlaylistLocalSongsModel::NameRole).toString(), u".hidden"_s);
    }

    // More files than the scan keeps in flight, read out of order (some slowly, on every core):
    // each reaches the owner once, in walk order, and the summary counts them.
    void manyFilesArriveOnceInWalkOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const int count = 3000;   // several times what is in flight at once on this machine
        QStringList expected;
        for (int i = 0; i < count; ++i) {
            // Padded to five digits so that sorting by name equals counting: f00009 comes before
            // f00010, whereas f10 would sort before f9.
            const QString path = dir.filePath(u"f%1.mp3"_s.arg(i, 5, 10, QLatin1Char('0')));
            QVERIFY(writeFile(path, QByteArray("x")));
            expected << path;
        }
        // Runs the scanner without the library. A plan with nothing but its entries set takes even
        // these one-byte files; the size limit seen in the other tests is not applied here.
        MyLocalScanPlan_c plan;
        plan.entries = {dir.path()};
        auto *scan = new MyLocalScan_c(std::move(plan), [](const QStringList &pathAndBase) {
            const QString &path = pathAndBase[0];
            // The first file is read last: every file the walker may queue meanwhile is read.
            if (path.endsWith(u"f00000.mp3"_s))
                QThread::msleep(300);
            else if (path.endsWith(u"7.mp3"_s))
                QThread::usleep(200);   // these finish after the files queued behind them
            return std::optional<SongEntity_c>(SongEntity_c{.name = path});
        });
        // Both sizes and the batch callback are set before start(), so they hold from the first
        // file on.
        scan->filesPerTask = 1;
        scan->batchSize = 100;
        QStringList arrived;
        scan->onBatch = [&arrived](QList<MyLocalScanFound_c> &&found) {
            for (const MyLocalScanFound_c &item : found)
                arrived << item.song.name;
        };
        // The spy is connected before the start, so the signal can't be missed however soon the
        // scan ends.
        QSignalSpy finished(scan, &MyLocalScan_c::finished);
        scan->start();
        QVERIFY(finished.wait(60000));
        QCOMPARE(arrived, expected);
        QCOMPARE(scan->summary().found, count);
        QCOMPARE(scan->summary().skipped, 0);
        delete scan;
    }

    void categories()
    {
        QVERIFY(run.scan());
        const QString tagged = at(u"Music/tagged.mp3"_s);
        const qint64 sid = run.songAt(tagged)->sid;
        QVERIFY(run.filed(lib().localSongsFloders, at(u"Music"_s)).contains(tagged));
        // The artist "A / B;C" is filed under its whole text without spaces and under each of its
        // three parts, so the song is found by any of the four keys.
        for (const QString &key : {u"A/B;C"_s, u"A"_s, u"B"_s, u"C"_s})
            QCOMPARE(run.filed(lib().localSongsArtists, key), QStringList{tagged});
        // Spaces are dropped from album keys too: the tag says "叶 惠美". The song itself keeps the
        // tag's spelling, as rootScan() checks.
        QCOMPARE(run.filed(lib().localSongsAlbums, u"叶惠美"_s), QStringList{tagged});
        QCOMPARE(run.filed(lib().localSongsFloders, at(u"Downloads"_s)), QStringList{at(u"Downloads/d.mp3"_s)});
        // The saved row keeps the whole artist text.
        const ordered_json row = parseJsonOrDiscard(*run.stored(PlaylistLocalLibrary::kIdArtists));
        // The row is a JSON object with the song's id, written as text, as the key. Only the whole
        // artist text is stored; the parts are split from it again when the categories are loaded.
        QCOMPARE(fromStd(row.at(std::to_string(sid)).get<std::string>()), u"A/B;C"_s);
    }

    void scanRoots_data()
    {
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QStringList>("walked");
        // These rows work on path text alone, and the folders need not exist. The order of the
        // result counts too, since lists are compared.
        QTest::addRow("downloads inside home") << QStringList{u"/h/Downloads"_s, u"/h"_s} << QStringList{u"/h"_s};
        QTest::addRow("home first") << QStringList{u"/h"_s, u"/h/Downloads"_s} << QStringList{u"/h"_s};
        // This root lies inside /h, yet it has to stay: the walk from /h skips top-level entries
        // that start with a dot and would never get there.
        QTest::addRow("inside a skipped top-level folder")
            << QStringList{u"/h/.local/Music"_s, u"/h"_s} << QStringList{u"/h/.local/Music"_s, u"/h"_s};
        QTest::addRow("a volume beside home") << QStringList{u"/h"_s, u"/media/u/disk"_s}
                                              << QStringList{u"/h"_s, u"/media/u/disk"_s};
        QTest::addRow("the same root twice") << QStringList{u"/h/"_s, u"/h"_s} << QStringList{u"/h"_s};
        QTest::addRow("a name that only begins alike") << QStringList{u"/h2"_s, u"/h"_s} << QStringList{u"/h2"_s, u"/h"_s};
    }
    void scanRoots()
    {
        QFETCH(QStringList, roots);
        QFETCH(QStringList, walked);
        QCOMPARE(PlaylistLocalLibrary::scanRoots(roots), walked);
    }

    // --- configured folders -----------------------------------------------------------------

    void customPaths()
    {
        // One folder, one nested in it and one that does not exist. The missing one must not make
        // the scan fail, and the .git folder is entered because the user chose the folder around
        // it.
        useScanPaths({fixtures + u"/Custom"_s, fixtures + u"/Custom/sub"_s, fixtures + u"/missing"_s});
        QVERIFY(run.scan());
        // No top-level rule in the user's own folders; the nested folder adds nothing twice.
        QCOMPARE(run.paths().size(), 2);
        QCOMPARE(asSet(run.paths()), atAll({fixtures + u"/Custom/.git/z.mp3"_s, fixtures + u"/Custom/sub/s.mp3"_s}));
    }

    void noDownloadsFolderScansNothing()
    {
        // A valid custom folder is set, so the scan fails just because the system's folders could
        // not be told; it does not go on with the custom one alone.
        useScanPaths({fixtures + u"/Custom"_s});
        lib().filesDirectory = [] { return std::optional<QStringList>(); };
        QVERIFY(!run.scan());
        QVERIFY(lib().localSongs().song.isEmpty());
    }

    void fastBySystemWalksNothing()
    {
        QVERIFY(run.scan());
        const QStringList before = run.paths();
        // In this mode the scan succeeds without adding a song. An incremental scan therefore
        // leaves the library as it was, and a full one, which starts from nothing, leaves it
        // empty.
        lib().setScanOptions(true, MyLocalFileFindType_e::FastBySystem, SongHashCalcType_e::None);
        QVERIFY(run.scan(true));
        QCOMPARE(run.paths(), before);
        QVERIFY(run.scan(false));
        QVERIFY(lib().localSongs().song.isEmpty());
    }

    void ignores_data()
    {
        QTest::addColumn<QString>("ignore");
        QTest::addColumn<QStringList>("found");
        const QString ign = fixtures + u"/Ign"_s;
        const QString x = ign + u"/Music/x.mp3"_s, l = ign + u"/Music/Live/l.mp3"_s, m2 = ign + u"/Music2/m2.mp3"_s;
        // Ignoring a folder covers all below it, so both x.mp3 and Live/l.mp3 go and just the song
        // in Music2 is left.
        QTest::addRow("a folder and below, not its namesake") << ign + u"/Music"_s << QStringList{m2};
        QTest::addRow("written with a trailing slash") << ign + u"/Music/"_s << QStringList{m2};
        QTest::addRow("a folder further down") << ign + u"/Music/Live"_s << QStringList{x, m2};
        QTest::addRow("a single file") << x << QStringList{l, m2};
        QTest::addRow("a part of a name is no folder") << ign + u"/Mus"_s << QStringList{x, l, m2};
    }
    void ignores()
    {
        QFETCH(QString, ignore);
        QFETCH(QStringList, found);
        useScanPaths({fixtures + u"/Ign"_s});
        lib().setIgnorePaths({at(ignore)});
        QVERIFY(run.scan());
        QCOMPARE(asSet(run.paths()), atAll(found));
    }

    // --- bad input ----------------------------------------------------------------------------

    void badInputNeverStopsAScan()
    {
        // A reader that fails outright on one file and cannot read another's status.
        lib().scanReader = [](const QStringList &pathAndBase) -> std::optional<SongEntity_c> {
            // The two failures end differently. After an exception the file still becomes a song,
            // with its name taken from the file name and its size filled in; after an empty result
            // there is no song at all.
            if (pathAndBase[0].endsWith(u"/tagged.mp3"_s))
                throw MyException(u"tag reader failed"_s);
            if (pathAndBase[0].endsWith(u"/a.MP3"_s))
                return std::nullopt;
            return MyLocalSongInfo_c::loadLocalSongInfo(pathAndBase, true);
        };
        LogCapture log;
        QVERIFY(run.scan());
        QStringList expected = rootScanFinds;
        expected.removeOne(u"Music/a.MP3"_s);
        QCOMPARE(asSet(run.paths()), atAll(expected));
        const std::optional<SongEntity_c> failed = run.songAt(at(u"Music/tagged.mp3"_s));
        QCOMPARE(failed->name, u"tagged"_s);
        QCOMPARE(failed->artist, QString());
        QCOMPARE(failed->audio.first().info.size, 600000);
        int readErrors = 0;
        for (const QString &line : log.lines())
            readErrors += line.contains(u"文件读取错误"_s);
        QCOMPARE(readErrors, 3);   // the failing reader, the status, the GBK name
        QVERIFY(log.contains(at(u"Music/a.MP3"_s)));

        // The file without a song was not marked: the next incremental scan reads it.
        lib().scanReader = {};
        // The incremental scan reads a.MP3, which has no song yet. tagged.mp3 already has one, so
        // it is not read again and keeps the fallback name instead of its tag's title.
        QVERIFY(run.scan(true));
        QCOMPARE(run.songAt(at(u"Music/a.MP3"_s))->name, u"Upper"_s);
        QCOMPARE(run.songAt(at(u"Music/tagged.mp3"_s))->name, u"tagged"_s);
    }

    // --- full, incremental, restart -----------------------------------------------------------

    void fullIncrementalAndRestart()
    {
        const QString newFile = at(u"Music/new.mp3"_s), retagged = at(u"Music/deep/re.mp3"_s);
        const QString removed = at(u"Music/exact.mp3"_s), tagged = at(u"Music/tagged.mp3"_s);
        // Clears what an interrupted run may have left behind. The scope guard below then removes
        // both extra files on each way out, also when a check fails, since other tests count the
        // files of the tree.
        QFile::remove(newFile);
        QVERIFY(media.taggedMp3(retagged, u"Before"_s, u"R"_s, {}));
        auto cleanupFiles = qScopeGuard([&] {
            QFile::remove(newFile);
            QFile::remove(retagged);
        });

        QVERIFY(run.scan(false, SongHashCalcType_e::All));
        const qint64 taggedSid = run.songAt(tagged)->sid;
        const std::optional<QString> md5 = run.songAt(tagged)->audio.first().info.hash_md5;
        QVERIFY(md5 && md5->size() == 32);

        // The user takes a song out of the library: its path goes on the ignore list.
        QVERIFY(lib().removeFirstSongByAudio(run.songAt(removed)->audio));
        lib().addIgnorePath(removed);
        dbWait(lib().saveLocalSonglist());
        QVERIFY(media.taggedMp3(newFile, u"New"_s, u"N"_s, u"NA"_s));
        QVERIFY(tagMp3(retagged, u"After"_s, u"R"_s, {}));

        // Incremental: the new file comes; the others keep ids, tags, digests and categories.
        lib().clearLoadCategories();
        QVERIFY(run.scan(true));
        QCOMPARE(run.songAt(newFile)->name, u"New"_s);
        // The tags on disk already say "After", but the path is known, so the file is not opened.
        // The full scan further down is what picks the change up.
        QCOMPARE(run.songAt(retagged)->name, u"Before"_s);
        QCOMPARE(run.songAt(tagged)->sid, taggedSid);
        QCOMPARE(run.songAt(tagged)->audio.first().info.hash_md5, md5);
        QVERIFY(!run.songAt(removed));
        QCOMPARE(run.filed(lib().localSongsArtists, u"B"_s), QStringList{tagged});
        QCOMPARE(run.filed(lib().localSongsAlbums, u"NA"_s), QStringList{newFile});
        // From eight files, exact.mp3 is taken out and new.mp3 and re.mp3 are added: 8 - 1 + 2 =
        // 9.
        QCOMPARE(run.paths().size(), rootScanFinds.size() + 1);

        // Full: tags read again, new ids, no digests; an ignored file stays out.
        QVERIFY(run.scan(false));
        QCOMPARE(run.songAt(retagged)->name, u"After"_s);
        QCOMPARE(run.songAt(tagged)->audio.first().info.hash_md5, std::nullopt);
        QVERIFY(!run.songAt(removed));

        // The user's order, then a restart of the program.
        dbWait(lib().setLocalSongSort(MyLocalFileSortType_e::Name, MySortOrder_e::Desc));
        // Order and id are noted after the last full scan, because that scan gave every song a new
        // id; the one taken at the start no longer applies.
        const QStringList before = run.paths();
        const qint64 sid = run.songAt(tagged)->sid;
        run.close();   // closing runs the writes still queued

        run.open();
        // A new store over the same database stands for the restarted program. What it knows of
        // songs, settings and order can come only from the saved rows.
        PlaylistStore store;
        store.localLibrary()->filesDirectory = run.lib->filesDirectory;
        dbWait(store.initDo());
        PlaylistLocalLibrary &restored = *store.localLibrary();
        QCOMPARE(restored.localSongsConfig().order, MySortOrder_e::Desc);
        QCOMPARE(restored.localSongsConfig().ignorePaths, QStringList{removed});
        QVERIFY(dbWait(restored.loadSongs(LoadLocalSongsType_e::TryLoadCache)));
        QStringList after;
        for (const SongEntity_c &s : restored.localSongs().song)
            after << s.audio.first().src;
        QCOMPARE(after, before);
        // Categories come back from their rows: "A/B;C" still under every part.
        QVERIFY(dbWait(restored.localSongsArtists.loadFloders(restored.localSongs().song)));
        for (const QString &key : {u"A/B;C"_s, u"A"_s, u"B"_s, u"C"_s})
            QCOMPARE(restored.localSongsArtists.sidsOf(key), QList<qint64>{sid});
    }

    // The rows saved after a scan are the library's songs, whichever way the save goes: every
    // song as its reader staged it, a song taken out while the scan ran (its staged row is
    // deleted), or songs changed after the scan by their digests (their rows are written again).
    void savedRowsAreTheLibrarys_data()
    {
        QTest::addColumn<bool>("removeDuringScan");
        QTest::addColumn<bool>("digest");
        QTest::addRow("every song staged") << false << false;
        QTest::addRow("a song removed while the scan runs") << true << false;
        QTest::addRow("songs digested after the scan") << false << true;
    }
    void savedRowsAreTheLibrarys()
    {
        QFETCH(bool, removeDuringScan);
        QFETCH(bool, digest);
        const SongHashCalcType_e hash = digest ? SongHashCalcType_e::All : SongHashCalcType_e::None;
        // Two songs to a batch and one file to a task make updates arrive while the scan is still
        // running, which the removal below depends on.
        lib().scanBatchSize = 2;
        lib().scanFilesPerTask = 1;
        QString removed;
        // Takes out the first song of the first update that has any, once, and only while the scan
        // runs. The path is stored before the removal, so later updates stop at the guard.
        const PlaylistLocalLibrary::OnUpdate onUpdate = [&](const std::optional<QList<SongEntity_c>> &songs) {
            if (!removeDuringScan || !removed.isEmpty() || !songs || songs->isEmpty() || !lib().isLoadingLocalSongs())
                return;
            removed = songs->first().audio.first().src;
            QVERIFY(lib().removeFirstSongByAudio(songs->first().audio));
        };
        QVERIFY(dbWait(lib().load_localSongs(hash, true, false, true, false, onUpdate)));
        // Makes sure the removal really took place in its row, and in no other; without it the
        // test could pass with nothing removed.
        QCOMPARE(removed.isEmpty(), !removeDuringScan);
        QCOMPARE(lib().songCount(), rootScanFinds.size() - (removeDuringScan ? 1 : 0));

        QHash<qint64, SongEntity_c> saved;
        for (const LocalSongEntityDB &row : dbWait(run.db->localSong->findAll())) {
            QVERIFY(row.data());
            saved.insert(row.id, *row.data());
        }
        // With equal counts and every song's id found among the rows, no stale row can be left
        // over, such as that of the song taken out.
        QCOMPARE(saved.size(), lib().songCount());
        qsizetype digested = 0;
        for (const SongEntity_c &song : lib().localSongs().song) {
            QVERIFY2(saved.contains(song.sid), qPrintable(song.audio.first().src));
            const SongEntity_c &row = saved.value(song.sid);
            QCOMPARE(row.toString(), song.toString());
            digested += song.audio.first().info.hash_md5.has_value() ? 1 : 0;
        }
        QCOMPARE(digested, digest ? lib().songCount() : 0);
        if (removeDuringScan)
            QVERIFY(!run.songAt(removed));
    }

    // --- one run at a time ----------------------------------------------------------------------

    void secondCallerWaitsForTheRunningScan()
    {
        // Slows each read so that the scan is surely still running when the second caller arrives.
        lib().scanReader = [](const QStringList &pathAndBase) {
            QThread::msleep(60);
            return MyLocalSongInfo_c::loadLocalSongInfo(pathAndBase, true);
        };
        QSignalSpy walks(&lib(), &PlaylistLocalLibrary::scanStarted);
        std::optional<QList<SongEntity_c>> handed;
        // The task runs up to its first wait as soon as it is called, so the library counts as
        // loading before anything is awaited. The second call then finds a scan under way.
        QCoro::Task<bool> scan = lib().load_localSongs(SongHashCalcType_e::None, true, false, true, false);
        QVERIFY(lib().isLoadingLocalSongs());
        QCoro::Task<bool> waiting = lib().load_localSongs(
            SongHashCalcType_e::None, false, true, false, false,
            [&handed](const std::optional<QList<SongEntity_c>> &songs) { handed = songs; });
        QVERIFY(dbWait(std::move(scan)));
        QVERIFY(dbWait(std::move(waiting)));
        // One walk served both callers. The optional list tells a callback that never came from
        // one that came with no songs.
        QCOMPARE(walks.size(), 1);
        QVERIFY(handed);
        QCOMPARE(handed->size(), rootScanFinds.size());
        QVERIFY(!lib().isLoadingLocalSongs());
    }

    void waitingCallerGetsThatRunsResult()
    {
        // Without the system's folders the scan fails, and the caller that waited for it gets the
        // same failure rather than a success of its own.
        lib().filesDirectory = [] { return std::optional<QStringList>(); };
        QCoro::Task<bool> scan = lib().load_localSongs(SongHashCalcType_e::None, true, false, true, false);
        QCoro::Task<bool> waiting = lib().load_localSongs(SongHashCalcType_e::None, false, true, false, false);
        QVERIFY(!dbWait(std::move(scan)));
        QVERIFY(!dbWait(std::move(waiting)));
    }

    // "开始扫描" pressed while the page still loads the saved rows (none yet): the scan is not
    // answered by that load's "nothing loaded"; it walks once the load ended.
    void scanAskedWhileTheSavedRowsLoad()
    {
        QSignalSpy walks(&lib(), &PlaylistLocalLibrary::scanStarted);
        QCoro::Task<bool> rows = lib().load_localSongs(SongHashCalcType_e::None, false, true, false, false);
        QVERIFY(lib().isLoadingLocalSongs());
        QCoro::Task<bool> scan = lib().load_localSongs(SongHashCalcType_e::None, true, false, true, false);
        // The first task ends with false because no rows are saved, while the second still ends
        // with true: each caller gets the answer to what it asked for.
        QVERIFY(!dbWait(std::move(rows)));
        QVERIFY(dbWait(std::move(scan)));
        QCOMPARE(walks.size(), 1);
        QCOMPARE(lib().songCount(), rootScanFinds.size());
        QVERIFY(!lib().isLoadingLocalSongs());
    }

    void savedRowsAbsentAndNoScan()
    {
        // The flags ask for saved rows without a scan to fall back on. The database is empty here,
        // so the call reports failure and the library stays marked as having no songs.
        QVERIFY(!dbWait(lib().load_localSongs(SongHashCalcType_e::None, false, true, false, false)));
        QVERIFY(!lib().songAvailable());
        QVERIFY(lib().localSongs().song.isEmpty());
    }

    // --- the queue's side ---------------------------------------------------------------------

    void startupScan()
    {
        // The setting is written to the database before the new store reads its settings in
        // initDo(); the store that follows finds it there.
        run.store(PlaylistStore::kIdDoAutoScanLocalSongs, u"true"_s);
        PlaylistStore store;
        store.localLibrary()->filesDirectory = run.lib->filesDirectory;
        dbWait(store.initDo());
        QVERIFY(store.doAutoScanLocalSongsWhenStartApp());
        PlaylistLocalLibrary &library = *store.localLibrary();
        // The scan was only started, not awaited. The count alone is not enough, since songs
        // arrive before the run is over; once loading has ended too, the tip text and the saved
        // rows can be checked.
        QTRY_VERIFY_WITH_TIMEOUT(library.songCount() == rootScanFinds.size() && !library.isLoadingLocalSongs(), 20000);
        QCOMPARE(library.tipString(), MyViewStr_e::tip_loadSucc_localSongs());
        QCOMPARE(dbWait(run.db->localSong->findAll()).size(), rootScanFinds.size());
    }

    void playlistLoaderOfTheLibrary()
    {
        PlaylistStore store;
        PlaylistEntity_c list;
        list.pid = PlaylistEntity_c::localSongsPid;
        // Nothing has been scanned yet, so the loader returns no list and leaves the playlist
        // marked as not available.
        QVERIFY(!dbWait(store.load_playList_song(list)));
        QVERIFY(!list.songAvailable);

        QVERIFY(run.scan());
        // A second store holds no songs in memory, so what it loads must come from the rows the
        // scan saved. The playlist handed in gets the songs, their number and the available mark.
        PlaylistStore next;
        PlaylistEntity_c again;
        again.pid = PlaylistEntity_c::localSongsPid;
        const std::optional<QList<SongEntity_c>> songs = dbWait(next.load_playList_song(again));
        QVERIFY(songs);
        QCOMPARE(songs->size(), rootScanFinds.size());
        QVERIFY(again.songAvailable);
        QCOMPARE(again.song_num, rootScanFinds.size());
        QCOMPARE(again.song, next.localLibrary()->localSongs().song);
    }
};

// Runs the tests with a QCoreApplication: signals, timers and coroutines work, and no display is
// needed.
QTEST_GUILESS_MAIN(TestLocalScan)
#include "tst_localscan.moc"
