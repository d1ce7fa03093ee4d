// The eight song orders, and the category index's filing, saving and loading rules.
#include "MySongSort.h"
#include "MySongsCategory.h"

#include "DbTestSupport.h"

#include <QTest>

#include <random>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH need types known to the meta-type system. Declaring the song type
// also covers the QList<SongEntity_c> columns.
Q_DECLARE_METATYPE(SongEntity_c)
Q_DECLARE_METATYPE(MyLocalFileSortType_e)
Q_DECLARE_METATYPE(MySortOrder_e)

namespace {

// Trailing fields may be left out of the braces: {u"Track 10"_s} is a song with no time, no audio
// source and no artist.
struct SongRow {
    QString name;
    std::optional<qint64> time;   // the time the row's key reads
    std::optional<qint64> size;   // none: no audio source
    // Left empty while size is set, it becomes "/m/<name>.mp3".
    QString source;               // a path; "bili:<id>" for a Bilibili source
    QString artist;
};

// Songs whose created, changed and append times all hold `time`.
QList<SongEntity_c> songsOf(const QList<SongRow> &rows)
{
    QList<SongEntity_c> out;
    // Ids count from 1 in row order, so an expected list of sids reads as positions in the input.
    qint64 sid = 1;
    for (const SongRow &s : rows) {
        SongEntity_c song{.sid = sid++, .name = s.name, .artist = s.artist, .type = 101};
        song.info.created_time = s.time;
        song.info.lasted_time = s.time;
        song.info.append_time = s.time;
        // Without a size song.audio stays empty, whatever the row's source says.
        if (s.size) {
            SongAudioSrc_c audio(s.source.isEmpty() ? u"/m/"_s + s.name + u".mp3"_s : s.source);
            audio.info.type = MySrcType_e::Local;
            if (s.source.startsWith(u"bili:"_s)) {
                // This replaces the whole object, so the type is set again after it and the size
                // is set below, once for both kinds. "bili:BV1" gives the source "BV1".
                audio = SongAudioSrc_c(s.source.mid(5));
                audio.info.type = MySrcType_e::Bili;
            }
            audio.info.size = *s.size;
            song.audio = {audio};
        }
        out << song;
    }
    return out;
}

QStringList namesOf(const QList<SongEntity_c> &songs)
{
    QStringList out;
    for (const SongEntity_c &s : songs)
        out << s.name;
    return out;
}

QList<qint64> sidsOf(const QList<SongEntity_c> &songs)
{
    QList<qint64> out;
    for (const SongEntity_c &s : songs)
        out << s.sid;
    return out;
}

// A song with nothing but its id, for tests that look at ids alone.
SongEntity_c withSid(qint64 sid)
{
    return SongEntity_c{.sid = sid};
}

} // namespace

// Qt Test runs a slot once for each row its _data slot adds. Sorting is checked against small
// hand-written lists, then against std::stable_sort on long ones. The category index is checked
// against literal keys and text, against a plain map, and against a second index fed the same
// operations.
class TestSongSort : public QObject {
    Q_OBJECT

private slots:
    // --- sorting --------------------------------------------------------------------------

    void sortSongs_data()
    {
        QTest::addColumn<MyLocalFileSortType_e>("key");
        QTest::addColumn<MySortOrder_e>("order");
        QTest::addColumn<QList<SongEntity_c>>("songs");
        QTest::addColumn<QStringList>("expected");
        using K = MyLocalFileSortType_e;
        const auto asc = MySortOrder_e::Asc, desc = MySortOrder_e::Desc;
        // f is a size of 0, which still gives the song an audio source and so a file name; none
        // gives it no source at all.
        const std::optional<qint64> none, f = 0;
        // Plain text order would put "Track 10" before "Track 9", as '1' comes before '9'. The
        // expected order compares the digits as numbers.
        const QList<SongEntity_c> tracks = songsOf({{u"Track 10"_s}, {u"Track 9"_s}, {u"Track 1"_s}});
        QTest::addRow("names: 9 before 10") << K::Name << asc << tracks << QStringList{u"Track 1"_s, u"Track 9"_s, u"Track 10"_s};
        QTest::addRow("names, descending") << K::Name << desc << tracks << QStringList{u"Track 10"_s, u"Track 9"_s, u"Track 1"_s};
        // Upper case comes before lower case: 'B' is 66, 'a' is 97 and 'b' is 98. An order that
        // ignores case would give a, b, B or a, B, b.
        QTest::addRow("artists by code unit")
            << K::Artist << asc
            << songsOf({{u"b"_s, none, f, {}, u"b"_s}, {u"B"_s, none, f, {}, u"B"_s}, {u"a"_s, none, f, {}, u"a"_s}})
            << QStringList{u"B"_s, u"a"_s, u"b"_s};
        const QList<SongEntity_c> timed = songsOf({{u"t5"_s, 5}, {u"none"_s}, {u"t3"_s, 3}});
        // songsOf writes the same value to all three times, so one list serves the three keys.
        for (const K key : {K::CreatedTime, K::ChangedTime, K::AppendTime}) {
            QTest::addRow("time %d: none first", int(key)) << key << asc << timed << QStringList{u"none"_s, u"t3"_s, u"t5"_s};
            QTest::addRow("time %d: none last", int(key)) << key << desc << timed << QStringList{u"t5"_s, u"t3"_s, u"none"_s};
        }
        // A size of -1 belongs to a song that has a source, and the song without a source still
        // ranks below it: nosource, -1, 50, 100.
        const QList<SongEntity_c> sized = songsOf({{u"s100"_s, none, 100}, {u"nosource"_s}, {u"s-1"_s, none, -1}, {u"s50"_s, none, 50}});
        QTest::addRow("sizes: no source, none, then by size")
            << K::Size << asc << sized << QStringList{u"nosource"_s, u"s-1"_s, u"s50"_s, u"s100"_s};
        QTest::addRow("sizes, descending") << K::Size << desc << sized << QStringList{u"s100"_s, u"s50"_s, u"s-1"_s, u"nosource"_s};
        // When one song of a pair has no file name, both are compared by their song names. "m"
        // comes before "zz" and "yy", although "m" would follow "a.mp3" and "b.mp3". The two local
        // songs compare as a.mp3 and b.mp3, so zz comes before yy.
        QTest::addRow("file names; a Bilibili song by its name")
            << K::FileName << asc
            << songsOf({{u"zz"_s, none, f, u"/m/a.mp3"_s}, {u"yy"_s, none, f, u"/m/b.mp3"_s}, {u"m"_s, none, f, u"bili:BV1"_s}})
            << QStringList{u"m"_s, u"zz"_s, u"yy"_s};
        // The directories take no part: as whole paths by code unit, "/m/t10.mp3" would come
        // first, since '/' precedes 'C'. By file name t9 comes before t10.
        QTest::addRow("file names in natural order")
            << K::FileName << asc << songsOf({{u"x"_s, none, f, u"/m/t10.mp3"_s}, {u"y"_s, none, f, u"C:\\m\\t9.mp3"_s}})
            << QStringList{u"y"_s, u"x"_s};
        // Descending by names, c comes before b. Had b been compared by its file name, "z.mp3"
        // would have put it first.
        QTest::addRow("a song without a source by its name")
            << K::FileName << desc << songsOf({{u"b"_s, none, f, u"/m/z.mp3"_s}, {u"c"_s}}) << QStringList{u"c"_s, u"b"_s};
    }
    void sortSongs()
    {
        QFETCH(MyLocalFileSortType_e, key);
        QFETCH(MySortOrder_e, order);
        QFETCH(QList<SongEntity_c>, songs);
        QFETCH(QStringList, expected);
        MySongSort_c::sortSongs(songs, key, order);
        QCOMPARE(namesOf(songs), expected);
    }

    // Songs that compare equal keep their order, in both directions.
    void equalSongsKeepTheirOrder()
    {
        for (const MySortOrder_e order : {MySortOrder_e::Asc, MySortOrder_e::Desc}) {
            QList<SongEntity_c> songs = songsOf({{u"x"_s}, {u"x"_s}, {u"a"_s}, {u"x"_s}});
            MySongSort_c::sortSongs(songs, MyLocalFileSortType_e::Name, order);
            // Sids 1, 2 and 4 are the x songs and 3 is a. Descending must give 1, 2, 4, 3;
            // reversing the ascending result would give 4, 2, 1, 3 and turn the equal songs round.
            const QList<qint64> expected = order == MySortOrder_e::Asc ? QList<qint64>{3, 1, 2, 4} : QList<qint64>{1, 2, 4, 3};
            QCOMPARE(sidsOf(songs), expected);
        }
    }

    // Long lists are sorted in runs on several threads and merged: the order is still the one
    // stable sort gives, equal songs in their first order, whether the list is shared or not.
    void longListsAsOneStableSort_data()
    {
        QTest::addColumn<MyLocalFileSortType_e>("key");
        QTest::addColumn<MySortOrder_e>("order");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("everySource");   // else a tenth of the songs has no audio source
        using K = MyLocalFileSortType_e;
        // Neither count is a multiple of 1024: 3077 leaves 5 over and 10007 leaves 791, so the
        // lists do not divide evenly by that length.
        for (const int count : {3 * 1024 + 5, 10007})
            for (const K key : {K::Name, K::Size, K::FileName})
                for (const MySortOrder_e order : {MySortOrder_e::Asc, MySortOrder_e::Desc})
                    for (const bool shared : {false, true})
                        for (const bool everySource : {false, true})
                            QTest::addRow("%d songs, key %d, order %d, %s, %s", count, int(key), int(order),
                                          shared ? "shared" : "own", everySource ? "every source" : "some without")
                                << key << order << count << shared << everySource;
    }
    void longListsAsOneStableSort()
    {
        QFETCH(MyLocalFileSortType_e, key);
        QFETCH(MySortOrder_e, order);
        QFETCH(int, count);
        QFETCH(bool, shared);
        QFETCH(bool, everySource);
        // The fixed seed gives the same list on every run, so a failing row can be repeated.
        std::mt19937 rng(11);
        QList<SongRow> rows;
        for (int i = 0; i < count; ++i) {
            // Few distinct names and sizes: most songs compare equal to many others.
            const QString name = u"Track %1 of %2"_s.arg(rng() % 40).arg(rng() % 3);
            const std::optional<qint64> size = !everySource && rng() % 10 == 0 ? std::nullopt : std::optional<qint64>(qint64(rng() % 25));
            // Four folders share thirty file names, so songs with different paths often tie under
            // the FileName key. A song without a size gets no source either.
            rows << SongRow{name, std::nullopt, size, size ? u"/m/%1/t%2.mp3"_s.arg(rng() % 4).arg(rng() % 30) : QString()};
        }
        const QList<SongEntity_c> original = songsOf(rows);
        QList<SongEntity_c> expected = original;
        // Descending flips the test on compare's sign and leaves the list unreversed, so ties
        // still come out in their first order. This is the reference for sortSongs.
        std::stable_sort(expected.begin(), expected.end(), [&](const SongEntity_c &a, const SongEntity_c &b) {
            const int c = MySongSort_c::compare(a, b, key);
            return order == MySortOrder_e::Desc ? c > 0 : c < 0;
        });
        QList<SongEntity_c> songs = original;
        // The copy shares its data with original until one of them is written to. detach gives
        // songs its own data up front, so both starting states of the list are covered.
        if (!shared)
            songs.detach();
        MySongSort_c::sortSongs(songs, key, order);
        // Names alone could not show a swap among equal songs; the sids do. The names in turn show
        // that whole songs moved along with their ids.
        QCOMPARE(sidsOf(songs), sidsOf(expected));
        QCOMPARE(namesOf(songs), namesOf(expected));
        QCOMPARE(sidsOf(original), sidsOf(songsOf(rows)));   // the list it shared is left as it was
    }

    // A list sorted run by run as it grows (a scan's batches, of any sizes) ends in the order
    // of one stable sort over the whole list, moved into place by reorder; file names mixed with
    // names are reported instead.
    void runsAsOneStableSort_data()
    {
        QTest::addColumn<MyLocalFileSortType_e>("key");
        QTest::addColumn<MySortOrder_e>("order");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("batch");   // 0: sizes drawn from 1 to 300
        QTest::addColumn<bool>("everySource");
        using K = MyLocalFileSortType_e;
        // The pairs cover a single song, batches of one, a short last batch (700 is 256 + 256 +
        // 188), drawn sizes, and many equal batches (39 of 256, then 23).
        for (const auto &[count, batch] : {std::pair{1, 1}, {5, 1}, {700, 256}, {3 * 1024 + 5, 0}, {10007, 256}})
            for (const K key : {K::Name, K::Artist, K::Size, K::AppendTime, K::FileName})
                for (const MySortOrder_e order : {MySortOrder_e::Asc, MySortOrder_e::Desc})
                    for (const bool everySource : {false, true})
                        QTest::addRow("%d songs in batches of %d, key %d, order %d, %s", count, batch, int(key),
                                      int(order), everySource ? "every source" : "some without")
                            << key << order << count << batch << everySource;
    }
    void runsAsOneStableSort()
    {
        QFETCH(MyLocalFileSortType_e, key);
        QFETCH(MySortOrder_e, order);
        QFETCH(int, count);
        QFETCH(int, batch);
        QFETCH(bool, everySource);
        std::mt19937 rng(count + batch);
        QList<SongRow> rows;
        for (int i = 0; i < count; ++i) {
            const QString name = u"Track %1 of %2"_s.arg(rng() % 40).arg(rng() % 3);
            // The gaps go by position, not by chance: indexes 3, 13, 23 and so on have no source.
            // That lets the test know beforehand whether a list is mixed.
            const std::optional<qint64> size = !everySource && i % 10 == 3 ? std::nullopt : std::optional<qint64>(qint64(rng() % 25));
            const std::optional<qint64> time = rng() % 8 == 0 ? std::nullopt : std::optional<qint64>(qint64(rng() % 30));
            rows << SongRow{name, time, size, size ? u"/m/%1/t%2.mp3"_s.arg(rng() % 4).arg(rng() % 30) : QString(),
                            u"A%1"_s.arg(rng() % 6)};
        }
        const QList<SongEntity_c> original = songsOf(rows);
        QList<SongEntity_c> expected = original;
        std::stable_sort(expected.begin(), expected.end(), [&](const SongEntity_c &a, const SongEntity_c &b) {
            const int c = MySongSort_c::compare(a, b, key);
            return order == MySortOrder_e::Desc ? c > 0 : c < 0;
        });
        // Key and order are fixed before the first song arrives, as each batch is sorted when it
        // is added.
        MySongRuns_c runs(key, order);
        QList<SongEntity_c> growing;
        while (growing.size() < original.size()) {
            const qsizetype from = growing.size();
            // The last batch is cut to what is left: with 700 songs in batches of 256, the third
            // takes 188.
            const qsizetype n = std::min<qsizetype>(batch > 0 ? batch : 1 + rng() % 300, original.size() - from);
            growing << original.mid(from, n);
            // add gets the whole list so far and the index where the new songs begin. The songs
            // must already be appended, and the earlier ones are still in arrival order, since
            // nothing is moved until reorder.
            runs.add(growing, from);
        }
        QCOMPARE(runs.size(), original.size());
        // The first song without a source is at index 3, so a list needs more than 3 songs to be
        // mixed. File names and song names make no single order to merge runs by: zz (a.mp3) comes
        // before yy (b.mp3), yy before a sourceless yz by name, and yz before zz by name, which is
        // a circle.
        const bool mixed = key == MyLocalFileSortType_e::FileName && !everySource && count > 3;
        QCOMPARE(runs.mixed(), mixed);
        // There is one position per song even for a mixed list, though reorder is used here only
        // when the list is not mixed.
        const std::vector<qsizetype> positions = runs.takeOrder();
        QCOMPARE(qsizetype(positions.size()), original.size());
        if (mixed)
            return;   // the caller sorts the whole list instead
        MySongSort_c::reorder(growing, positions);
        QCOMPARE(sidsOf(growing), sidsOf(expected));
        QCOMPARE(namesOf(growing), namesOf(expected));
    }

    // Rand is a uniform shuffle: every order of three songs comes about equally often.
    void randIsAUniformShuffle()
    {
        std::mt19937 rng(7);
        // The generator must return a value from 0 to bound - 1. The distribution includes both
        // ends, hence the - 1, and bound must be at least 1 or the subtraction wraps round.
        const MySongSort_c::Random random = [&rng](quint32 bound) {
            return quint32(std::uniform_int_distribution<quint32>(0, bound - 1)(rng));
        };
        QHash<QString, int> counts;
        const QList<SongEntity_c> songs = songsOf({{u"a"_s}, {u"b"_s}, {u"c"_s}});
        // Three songs have 6 orders, so each is expected 1000 times. The standard deviation is
        // about 29, which puts the limits of 850 and 1150 about five deviations out.
        constexpr int rounds = 6000;
        for (int i = 0; i < rounds; ++i) {
            QList<SongEntity_c> list = songs;
            MySongSort_c::sortSongs(list, MyLocalFileSortType_e::Rand, MySortOrder_e::Asc, random);
            ++counts[namesOf(list).join(QString())];
        }
        // An order that never came up would have no entry, and the loop below would not notice it.
        QCOMPARE(counts.size(), 6);
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QVERIFY2(it.value() > 850 && it.value() < 1150, qPrintable(it.key() + u' ' + QString::number(it.value())));
    }

    void randKeepsEverySong()
    {
        QList<SongEntity_c> songs;
        for (int i = 0; i < 500; ++i)
            songs << withSid(i);
        const QList<SongEntity_c> before = songs;
        // No generator is passed here, so this also covers the default one.
        MySongSort_c::sortSongs(songs, MyLocalFileSortType_e::Rand, MySortOrder_e::Desc);
        // A fair shuffle leaves 500 songs in place with a chance of 1 in 500!, so this does not
        // fail by luck in practice.
        QVERIFY(songs != before);
        QList<qint64> sids = sidsOf(songs);
        // The ids were made in ascending order, 0 to 499. Sorted again they must match before
        // exactly, which rules out lost and doubled songs.
        std::sort(sids.begin(), sids.end());
        QCOMPARE(sids, sidsOf(before));
    }

    // --- categories -----------------------------------------------------------------------

    void filing_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QStringList>("keys");
        // The whole text is the first key and its parts follow. Here the only part equals the
        // whole, so there is one key.
        QTest::addRow("one artist, filed once") << u"A"_s << QStringList{u"A"_s};
        QTest::addRow("two artists") << u"A/B"_s << QStringList{u"A/B"_s, u"A"_s, u"B"_s};
        QTest::addRow("every separator") << u"A/B;C、D"_s << QStringList{u"A/B;C、D"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s};
        QTest::addRow("a part twice") << u"A/A"_s << QStringList{u"A/A"_s, u"A"_s};
        // "/A;" splits into an empty part, "A" and another empty part; the empty ones get no key.
        QTest::addRow("empty parts") << u"/A;"_s << QStringList{u"/A;"_s, u"A"_s};
        // Nothing here is a separator, so there is one key. The quotes, backslash, tab and control
        // characters have to survive toText and loadFromText.
        QTest::addRow("text that needs escaping") << u"\"Q\"\\\t\u0001\u001f\u00e9"_s
                                                  << QStringList{u"\"Q\"\\\t\u0001\u001f\u00e9"_s};
    }
    // Filed by the scan and loaded again after a restart, a song sits under the same keys.
    void filing()
    {
        QFETCH(QString, artist);
        QFETCH(QStringList, keys);
        MySongsCategory_c scanned(1100007, &MySongsCategory_c::splitArtists);
        scanned.addSong(42, artist);
        QCOMPARE(scanned.keys(), keys);
        for (const QString &key : keys)
            QCOMPARE(scanned.sidsOf(key), QList<qint64>{42});
        // keyOf gives the full text, not one of its parts: for "A/B" it is "A/B", though the song
        // is also listed under "A" and "B".
        QCOMPARE(scanned.keyOf(42), artist);

        MySongsCategory_c loaded(1100007, &MySongsCategory_c::splitArtists);
        // Song 7 is in the library but not in the saved text, so it must add no key and appear in
        // no list.
        QVERIFY(loaded.loadFromText(scanned.toText(), {withSid(7), withSid(42)}));
        QCOMPARE(loaded.keys(), keys);
        for (const QString &key : keys)
            QCOMPARE(loaded.sidsOf(key), QList<qint64>{42});
    }

    // The plain spaces go, while the ideographic space U+3000 stays.
    void spacesLeaveKeys() { QCOMPARE(MySongsCategory_c::withoutSpaces(u"A / B;\u3000C"_s), u"A/B;\u3000C"_s); }

    void loadingByTheLibrarysOrder()
    {
        MySongsCategory_c albums(1100008);
        // A saved id that no song has is ignored; a song without an entry is filed nowhere.
        QVERIFY(albums.loadFromText(u"{\"3\":\"X\",\"1\":\"Y\",\"99\":\"Z\",\"2\":\"X\"}"_s,
                                    {withSid(1), withSid(2), withSid(3), withSid(4)}));
        // The order comes from the song list, not from the text: song 1 brings "Y" first, then
        // song 2 brings "X". By the text, "X" would lead and its songs would be 3, 2.
        QCOMPARE(albums.keys(), (QStringList{u"Y"_s, u"X"_s}));
        QCOMPARE(albums.sidsOf(u"X"_s), (QList<qint64>{2, 3}));
        QCOMPARE(albums.keyOf(4), std::nullopt);
    }

    void removingTheLastSongDropsTheKey()
    {
        // No splitter is given, so the "/" in a folder's path does not divide the key as it does
        // for artists.
        MySongsCategory_c folders(1100006);
        folders.addSong(1, u"/m"_s);
        folders.addSong(2, u"/m"_s);
        folders.addSong(3, u"/n"_s);
        // Song 3 was the only one under "/n", so the key itself must leave keys().
        folders.removeSong(3, u"/n"_s);
        QCOMPARE(folders.keys(), QStringList{u"/m"_s});
        folders.removeSong(1, u"/m"_s);
        QCOMPARE(folders.sidsOf(u"/m"_s), QList<qint64>{2});
        QCOMPARE(folders.toText(), u"{\"2\":\"/m\"}"_s);
    }

    void aSongFiledAgainIsSavedOnceUnderItsLastKey()
    {
        MySongsCategory_c folders(1100006);
        // Song 1 leaves "/a" for "/c" between the others' filings.
        const std::pair<qint64, QString> filings[] = {{1, u"/a"_s}, {2, u"/a"_s}, {3, u"/b"_s}, {1, u"/c"_s}, {4, u"/b"_s}};
        for (const auto &[sid, key] : filings) {
            // The old key is looked up and the song removed from it before it is filed anew, since
            // removeSong has to be told the key. Song 1 is found under "/a" on its second filing;
            // the others are found nowhere.
            if (const std::optional<QString> old = folders.keyOf(sid))
                folders.removeSong(sid, *old);
            folders.addSong(sid, key);
        }
        // "/a" keeps its first place because song 2 is still there when song 1 leaves.
        QCOMPARE(folders.keys(), (QStringList{u"/a"_s, u"/b"_s, u"/c"_s}));
        QCOMPARE(folders.sidsOf(u"/a"_s), QList<qint64>{2});
        QCOMPARE(folders.sidsOf(u"/b"_s), (QList<qint64>{3, 4}));
        QCOMPARE(folders.keyOf(1), std::optional<QString>(u"/c"_s));
        // Song 1 stands first in the text although its last filing came after song 3's.
        QCOMPARE(folders.toText(), u"{\"1\":\"/c\",\"2\":\"/a\",\"3\":\"/b\",\"4\":\"/b\"}"_s);
    }

    // Songs come in runs of one key (a folder's, an album's) between removals that empty keys
    // and keys added by the hundred: every key's list is still the one a plain map keeps.
    void filingsAmongRemovalsKeepEveryList_data()
    {
        QTest::addColumn<int>("keyCount");
        QTest::addColumn<int>("removeEvery");   // a removal after every n-th filing
        QTest::addRow("few keys, many removals") << 6 << 2;
        QTest::addRow("hundreds of keys, some removals") << 400 << 5;
        QTest::addRow("hundreds of keys, no removal") << 400 << 0;
    }
    void filingsAmongRemovalsKeepEveryList()
    {
        QFETCH(int, keyCount);
        QFETCH(int, removeEvery);
        std::mt19937 rng(5);
        MySongsCategory_c category(1100006);
        QHash<QString, QList<qint64>> expected;
        // Keys in the order of their first filing, which a QHash does not keep. Together with
        // expected this is the plain model the index is compared with.
        QStringList expectedKeys;
        QList<std::pair<qint64, QString>> filed;
        qint64 sid = 1;
        QString key;
        for (int filing = 1; filing <= 6000; ++filing) {
            // The same key as before in three filings out of four.
            if (key.isEmpty() || rng() % 4 == 0)
                key = u"/m/%1"_s.arg(rng() % unsigned(keyCount));
            category.addSong(sid, key);
            // This has to be asked before expected[key] below, which creates the entry.
            if (!expected.contains(key))
                expectedKeys << key;
            expected[key] << sid;
            filed << std::pair{sid++, key};
            if (removeEvery > 0 && filing % removeEvery == 0) {
                // filed holds just the songs still in the index, so each removal names a real song
                // and its present key. It cannot be empty here, as a song was added a moment ago.
                const auto [gone, from] = filed.takeAt(qsizetype(rng() % unsigned(filed.size())));
                category.removeSong(gone, from);
                expected[from].removeOne(gone);
                // An emptied key loses its place: if it is filed under again later, it goes to the
                // end of expectedKeys, and the index must do the same.
                if (expected[from].isEmpty()) {
                    expected.remove(from);
                    expectedKeys.removeOne(from);
                }
            }
        }
        QCOMPARE(category.keys(), expectedKeys);
        for (const QString &k : std::as_const(expectedKeys))
            QCOMPARE(category.sidsOf(k), expected.value(k));
    }

    // The text kept as songs are filed (a full scan's) is the text the maps give, whatever
    // happens meanwhile; a removal, a song filed again or an emptying stops keeping it, and the
    // text is then made from the maps. Operations: "+sid key", "-sid key", "clear".
    void keptTextIsTheMapsText_data()
    {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<bool>("kept");
        QTest::addRow("songs filed once") << QStringList{u"+1 /a"_s, u"+2 /a"_s, u"+30 /b"_s} << true;
        QTest::addRow("no song") << QStringList{} << true;
        QTest::addRow("keys that need escaping")
            << QStringList{u"+1 \"Q\"\\\t\u0001\u00e9"_s, u"+2 A/B;C"_s} << true;
        QTest::addRow("a song filed again") << QStringList{u"+1 /a"_s, u"+2 /b"_s, u"+1 /c"_s} << false;
        QTest::addRow("a song removed") << QStringList{u"+1 /a"_s, u"+2 /b"_s, u"-1 /a"_s} << false;
        // Giving up the kept text is final even though song 1 ends up filed just once.
        QTest::addRow("a song removed and filed again") << QStringList{u"+1 /a"_s, u"-1 /a"_s, u"+1 /b"_s} << false;
        QTest::addRow("emptied meanwhile") << QStringList{u"+1 /a"_s, u"clear"_s, u"+2 /b"_s} << false;
    }
    void keptTextIsTheMapsText()
    {
        QFETCH(QStringList, operations);
        QFETCH(bool, kept);
        MySongsCategory_c keeping(1100007, &MySongsCategory_c::splitArtists);
        // keepText is not called on this one, so its text is made from the maps and serves as the
        // reference.
        MySongsCategory_c plain(1100007, &MySongsCategory_c::splitArtists);
        keeping.keepText();
        for (const QString &op : operations) {
            for (MySongsCategory_c *c : {&keeping, &plain}) {
                // "clear" has no space or id, so it is handled before the parsing. The continue
                // moves on to the other index, not to the next operation.
                if (op == u"clear"_s) {
                    c->clearLoad();
                    continue;
                }
                // The first space ends the id and the rest is the key: "+30 /b" has its space at
                // 3, so mid(1, 2) is "30" and the key is "/b".
                const qsizetype space = op.indexOf(u' ');
                const qint64 sid = op.mid(1, space - 1).toLongLong();
                const QString key = op.mid(space + 1);
                if (op.startsWith(u'+'))
                    c->addSong(sid, key);
                else
                    c->removeSong(sid, key);
            }
        }
        const QString expected = plain.toText();
        // Asking for toText must not use up the kept text, since the future below still has to be
        // ready at once.
        QCOMPARE(keeping.toText(), expected);
        QFuture<QString> text = keeping.textOnWorker();
        // The other rows may or may not have finished by now, so they are checked by result()
        // alone, which waits for the text.
        if (kept)
            QVERIFY(text.isFinished());   // ready at once
        QCOMPARE(text.result(), expected);
        // Given up with the first text: the next one is made from the maps.
        keeping.addSong(99, u"/z"_s);
        plain.addSong(99, u"/z"_s);
        QCOMPARE(keeping.textOnWorker().result(), plain.toText());
    }

    void badRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("ok");
        QTest::addRow("a JSON list") << u"[1,2]"_s << false;
        QTest::addRow("not JSON") << u"{1:"_s << false;
        QTest::addRow("an empty object") << u"{}"_s << true;
    }
    void badRows()
    {
        QFETCH(QString, row);
        QFETCH(bool, ok);
        MySongsCategory_c albums(1100008);
        // A song is filed beforehand, so that the load has something to clear: afterwards the
        // index is not loaded and counts nothing saved, even for the empty object that loads
        // successfully.
        albums.addSong(1, u"X"_s);
        // The capture must exist before the load, or the message would go unseen.
        LogCapture log;
        QCOMPARE(albums.loadFromText(row, {withSid(1)}), ok);
        QVERIFY(!albums.isLoaded());
        QCOMPARE(albums.savedCount(), 0);
        // The message appears exactly when the load fails. "[1,2]" is valid JSON but not an
        // object, and is reported in the same way as broken text.
        QCOMPARE(log.contains(u"Json解析失败"_s), !ok);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSongSort)
#include "tst_songsort.moc"
