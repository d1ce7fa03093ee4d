/*
 * Runs string, path, URL, id, folder-size, sorting, load-plan and rate-limiting helpers on small
 * fixed inputs and compares what they give with results written out by hand. A slot whose name
 * ends in _data fills a table, and Qt Test then calls the slot of the same name once per row; the
 * column names and types in the two must agree. Where a helper returns an empty optional, the
 * tables write "-" and the slot maps it with value_or or a small lambda. Natural ordering is also
 * held to a slow plain version on random texts. Coroutine helpers are driven to their end with
 * QCoro::waitFor.
 */
#include "MyDebounce_c.h"
#include "MyGlobalUtil_c.h"
#include "MyLoadPlain_c.h"
#include "MyLogger.h"
#include "MyStackTrace.h"
#include "MyThrottle_c.h"
#include "TestWait.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Reduces a comparison result to its direction, so a table row can say -1, 0 or 1 while the
// compared function is free to return a larger difference.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Natural order written plainly, to hold the quick comparison to: the texts cut into digit runs
// and single code units, compared piece by piece; runs by value (leading zeros dropped, then by
// length, then digit by digit), code units by their difference, a run above a code unit; when
// one text runs out, the shorter text first.
int naturalReference(const QString &a, const QString &b)
{
    // Cuts "a10b" into "a", "10" and "b". Each piece holds at least one code unit, which is what
    // lets isRun read p[0] without a size check.
    const auto pieces = [](const QString &s) {
        QStringList out;
        for (qsizetype i = 0; i < s.size();) {
            // Starting one past i makes the outer loop move on even when the unit is not a digit.
            qsizetype j = i + 1;
            if (s[i].unicode() >= u'0' && s[i].unicode() <= u'9')
                while (j < s.size() && s[j].unicode() >= u'0' && s[j].unicode() <= u'9')
                    ++j;
            out << s.mid(i, j - i);
            i = j;
        }
        return out;
    };
    // Tests the ASCII range and not QChar::isDigit, which also accepts digits of other scripts,
    // such as U+0661; here those count as letters.
    const auto isRun = [](const QString &p) { return p[0].unicode() >= u'0' && p[0].unicode() <= u'9'; };
    // Takes the run by value because it strips a copy. A run of zeros ends up empty, so "0" and
    // "000" have equal values and both are shorter than the "1" of "001".
    const auto value = [](QString run) {
        while (run.startsWith(u'0'))
            run.remove(0, 1);
        return run;
    };
    const QStringList pa = pieces(a), pb = pieces(b);
    for (qsizetype k = 0; k < pa.size() && k < pb.size(); ++k) {
        if (isRun(pa[k]) != isRun(pb[k]))
            return isRun(pa[k]) ? 1 : -1;
        if (isRun(pa[k])) {
            const QString va = value(pa[k]), vb = value(pb[k]);
            // With leading zeros gone, more digits mean a larger number. Nothing is converted to
            // an integer, so runs past 64 bits cannot overflow.
            if (va.size() != vb.size())
                return va.size() < vb.size() ? -1 : 1;
            // For digit strings of equal length, text order and numeric order are the same.
            if (va != vb)
                return va < vb ? -1 : 1;
        } else if (pa[k] != pb[k]) {
            // Returns the raw difference, not just its sign: "B" against "a" gives 66 - 97 = -31.
            // naturalOrderAgreesWithThePlainForm compares this number as it is.
            return int(pa[k][0].unicode()) - int(pb[k][0].unicode());
        }
    }
    // Reached when the paired pieces are all equal in value. The length of the whole text decides,
    // so "a1" comes before "a01" (2 - 3 gives -1).
    return sign(int(a.size() - b.size()));
}

// Creates the file or empties an existing one, then fills it with size bytes. Gives false if the
// file cannot be opened, for instance because its folder is missing, or if the write falls short.
// The QFile closes on return, so buffered bytes are flushed before the caller measures the folder.
bool writeFile(const QString &path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(size, 'x')) == size;
}

} // namespace

class TestGlobalUtil : public QObject {
    Q_OBJECT

private slots:
    void naturalOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::addRow("file2 < file10") << "file2" << "file10" << -1;
        QTest::addRow("a10b > a9c") << "a10b" << "a9c" << 1;
        QTest::addRow("1a < 1b") << "1a" << "1b" << -1;
        QTest::addRow("a1 < a01") << "a1" << "a01" << -1;
        QTest::addRow("abc < abcd") << "abc" << "abcd" << -1;
        QTest::addRow("empty < a") << "" << "a" << -1;
        QTest::addRow("a > empty") << "a" << "" << 1;
        QTest::addRow("both empty") << "" << "" << 0;
        QTest::addRow("equal") << "track 7.mp3" << "track 7.mp3" << 0;
        // The digit wins by rule, not by code unit: '1' is 0x31 and 'b' is 0x62, so a plain
        // comparison would put "a1" first.
        QTest::addRow("a digit is greater than a letter") << "a1" << "ab" << 1;
        QTest::addRow("case: B before a") << "B" << "a" << -1;
        QTest::addRow("Chinese by code unit") << "周杰伦 2" << "周杰伦 10" << -1;
        // Both numbers are beyond the 64-bit range, so they have to be compared as digits; the
        // second has one digit more.
        QTest::addRow("20-digit runs compare exactly") << "x99999999999999999999" << "x100000000000000000000" << -1;
        QTest::addRow("long runs, same length") << "12345678901234567890123" << "12345678901234567890124" << -1;
        QTest::addRow("leading zeros equal value, shorter first") << "01" << "001" << -1;
        QTest::addRow("number then text decides") << "v2.10" << "v2.9" << 1;
        QTest::addRow("leading zeros drop: 007 < 10") << "a007" << "a10" << -1;
        QTest::addRow("zero runs are equal, shorter first") << "x0" << "x000" << -1;
        QTest::addRow("zeros below one") << "x000" << "x1" << -1;
        // 01 and 1 have the same value, so the comparison goes on to 'a' against 'b'. Length is
        // not asked, although the first text is the longer one.
        QTest::addRow("equal numbers, the next letter decides") << "x01a" << "x1b" << -1;
        QTest::addRow("equal numbers, then case by code unit") << "cd02 A" << "cd2 a" << -1;
        // These are 2^64 and 2^64 - 1. Arithmetic in 64 bits would wrap the first to 0 and turn
        // the order round.
        QTest::addRow("past 64 bits with leading zeros") << "000018446744073709551616" << "18446744073709551615" << 1;
        QTest::addRow("past 64 bits equal, longer text last") << "0018446744073709551616" << "18446744073709551616" << 1;
        // The equal start "a12" stops in the middle of the second text's number. The runs to
        // compare are 12 and 123; setting 'x' against '3' would give the opposite answer.
        QTest::addRow("a run going on past the equal start") << "a12x" << "a123" << -1;
        // The first differing digits are 9 and 3, yet 129 is less than 1300, so a difference
        // inside a run must wait for the run lengths.
        QTest::addRow("equal start ends inside a run") << "a129" << "a1300" << -1;
        QTest::addRow("a number ends the shorter text") << "a1" << "a1b" << -1;
        QTest::addRow("a digit after the equal start beats a letter") << "ab1" << "abc" << 1;
        // U+0661 has a larger code unit than '2', but as a letter it ranks below the digit run.
        QTest::addRow("other scripts' digits are letters") << u"x\u0661"_s << "x2" << -1;
        QTest::addRow("mixed case: upper first") << "Track 10" << "track 2" << -1;
        // U+1F3B5 is stored as a pair starting with 0xD83C, which is below 0xFFFD, although its
        // code point is the larger of the two.
        QTest::addRow("surrogate pairs by code unit") << u"a\U0001F3B5"_s << u"a\uFFFD"_s << -1;
    }
    void naturalOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(sign(MyGlobalUtil_c::stringCompareToWithNum(a, b)), expected);
        // Swapping the arguments must turn the sign round; a sort built on this comparison depends
        // on that.
        QCOMPARE(sign(MyGlobalUtil_c::stringCompareToWithNum(b, a)), -expected);
    }

    // The same values, magnitudes included, as the plain form over many random pairs that share
    // starts, digit runs with and without leading zeros, cases and other scripts.
    void naturalOrderAgreesWithThePlainForm()
    {
        // Zero stands here three times, so a quarter of the drawn units are zeros and runs with
        // leading zeros come up often.
        const char16_t alphabet[] = u"00019aAb. \u5468\u0661";
        // The fixed seed gives the same pairs in each run, so a failing pair can be reproduced.
        QRandomGenerator rng(20240601);
        const auto text = [&](int most) {
            QString s;
            // bounded() excludes its upper end, hence most + 1 to reach a length of most. The
            // index below subtracts 1 from std::size to leave out the literal's terminating zero.
            for (int n = int(rng.bounded(most + 1)); n > 0; --n)
                s += QChar(alphabet[rng.bounded(int(std::size(alphabet)) - 1)]);
            return s;
        };
        for (int round = 0; round < 50000; ++round) {
            const QString a = text(10);
            // In about half the rounds b begins with 0 to a.size() units of a, followed by up to 6
            // new ones. Pairs drawn independently would mostly differ at the first unit and seldom
            // reach the cases where a shared start ends inside a number.
            const QString b = rng.bounded(2) ? a.left(rng.bounded(int(a.size()) + 1)) + text(6) : text(10);
            const int quick = MyGlobalUtil_c::stringCompareToWithNum(a, b);
            // No sign() here: the two results must be the same number. QFAIL leaves the slot at
            // the first mismatch and puts both texts into the message.
            if (quick != naturalReference(a, b))
                QFAIL(qPrintable(QStringLiteral("\"%1\" vs \"%2\": %3, expected %4").arg(a, b).arg(quick).arg(naturalReference(a, b))));
        }
    }

    void mergeSort()
    {
        // Stable: a comparison that calls everything equal keeps the input order.
        const QList<int> input{5, 3, 9, 1, 7, 3, 2};
        QCOMPARE(MyGlobalUtil_c::mergeSort(input, [](int, int) { return 0; }), input);

        // Sorting by one key keeps the order of equal keys (pairs of key and position).
        QList<std::pair<int, int>> pairs;
        // With 200 items and keys 0 to 9, many keys repeat. The position in the second member
        // tells equal keys apart; without it an unstable sort would look the same as a stable one.
        for (int i = 0; i < 200; ++i)
            pairs << std::pair{int(MyGlobalUtil_c::random().bounded(10)), i};
        const auto sorted = MyGlobalUtil_c::mergeSort(pairs, [](const auto &x, const auto &y) { return x.first - y.first; });
        auto expected = pairs;
        // std::stable_sort wants a strict "less than" while mergeSort takes a signed difference,
        // so the same order is written in two forms.
        std::stable_sort(expected.begin(), expected.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
        QCOMPARE(sorted, expected);

        QCOMPARE(MyGlobalUtil_c::mergeSort(QList<int>{}, [](int x, int y) { return x - y; }), QList<int>{});
        // The outer parentheses keep the comma inside the braces from being read as a separator
        // between macro arguments.
        QCOMPARE(MyGlobalUtil_c::mergeSort(QList<int>{2, 1}, [](int x, int y) { return x - y; }), (QList<int>{1, 2}));

        // With natural order, as the local songs are sorted.
        const QStringList names{"song 10.mp3", "song 2.mp3", "Song 1.mp3", "song 1.mp3"};
        // 'S' (0x53) is below 's' (0x73), so "Song 1" leads; among the rest the numbers decide and
        // 2 comes before 10.
        QCOMPARE(MyGlobalUtil_c::mergeSort(names, [](const QString &x, const QString &y) {
                     return MyGlobalUtil_c::stringCompareToWithNum(x, y);
                 }),
                 (QStringList{"Song 1.mp3", "song 1.mp3", "song 2.mp3", "song 10.mp3"}));
    }

    void texts()
    {
        // Spaces and tabs go at both ends only: the blank between a and b stays, a text of nothing
        // else becomes empty, and line feeds are left alone, as the next two checks show.
        QCOMPARE(MyGlobalUtil_c::removeStringBetweenSpace(QStringLiteral(" \t a b \t")), QStringLiteral("a b"));
        QCOMPARE(MyGlobalUtil_c::removeStringBetweenSpace(QStringLiteral(" \t ")), QString());
        QCOMPARE(MyGlobalUtil_c::removeStringBetweenSpace(QStringLiteral("\na\n")), QStringLiteral("\na\n"));
        // Without the escapes, the input has two backslashes after "C:" and the result has one.
        // Forward slashes collapse the same way, whatever the length of the run.
        QCOMPARE(MyGlobalUtil_c::standardPath(QStringLiteral("C:\\\\music\\a.mp3")), QStringLiteral("C:\\music\\a.mp3"));
        QCOMPARE(MyGlobalUtil_c::standardPath(QStringLiteral("/home//me///a.mp3")), QStringLiteral("/home/me/a.mp3"));
        QVERIFY(MyGlobalUtil_c::tryParseFullUri(QStringLiteral("https://a.b/c?d=1")).has_value());
        // A path without a scheme gives nothing, and so does a host with a blank in it.
        QVERIFY(!MyGlobalUtil_c::tryParseFullUri(QStringLiteral("/just/a/path")).has_value());
        QVERIFY(!MyGlobalUtil_c::tryParseFullUri(QStringLiteral("http://a b")).has_value());
    }

    void paths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bareName");
        QTest::addColumn<QString>("ext");   // "-" for nothing
        QTest::addColumn<QString>("dir");
        QTest::addRow("a/b.mp3") << "a/b.mp3" << "b.mp3" << "b" << "mp3" << "a/";
        // A separator at the end is passed over, so the last folder counts as the name and its
        // parent as the directory.
        QTest::addRow("a/b/") << "a/b/" << "b" << "b" << "-" << "a/";
        // The dot belongs to a folder, so it starts no extension.
        QTest::addRow("my.dir/song") << "my.dir/song" << "song" << "song" << "-" << "my.dir/";
        // A dot at the very start or very end of the name does not begin an extension. With no
        // separator in the path, the directory is the whole input, as for the bare file name
        // below.
        QTest::addRow(".hidden") << ".hidden" << ".hidden" << ".hidden" << "-" << ".hidden";
        QTest::addRow("a.b.") << "a.b." << "a.b." << "a.b." << "-" << "a.b.";
        QTest::addRow("bare file name") << "song.flac" << "song.flac" << "song" << "flac" << "song.flac";
        // Backslashes separate too, and only the last dot counts: "x.tar.gz" splits into "x.tar"
        // and "gz".
        QTest::addRow("windows path") << "C:\\m\\x.tar.gz" << "x.tar.gz" << "x.tar" << "gz" << "C:\\m\\";
        QTest::addRow("root file") << "/a" << "a" << "a" << "-" << "/";
        QTest::addRow("only separators") << "///" << "" << "" << "-" << "///";
        QTest::addRow("empty") << "" << "" << "" << "-" << "";
    }
    void paths()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, bareName);
        QFETCH(QString, ext);
        QFETCH(QString, dir);
        QCOMPARE(getFileName(path), name);
        QCOMPARE(getFileName(path, true), bareName);
        QCOMPARE(getFileNameEXT(path).value_or(QStringLiteral("-")), ext);
        QCOMPARE(getFileDirPath(path), dir);
    }

    void urls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");     // "-" for nothing
        QTest::addColumn<QString>("origin");
        // The port is part of both host and origin; the path and the query are cut off.
        QTest::addRow("with path") << "https://a.b:8080/x/y?z" << "a.b:8080" << "https://a.b:8080";
        QTest::addRow("without path") << "https://a.b" << "a.b" << "https://a.b";
        QTest::addRow("user info kept") << "http://u@h/p" << "u@h" << "http://u@h";
        // The host is present but empty here, which differs from "-", where no host is found.
        QTest::addRow("file URL") << "file:///x/y" << "" << "file://";
        // A host can be found without a scheme, but then there is no origin.
        QTest::addRow("backslashes") << "\\\\server\\share" << "server" << "-";
        QTest::addRow("no double separator") << "a/b" << "-" << "-";
    }
    void urls()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(QString, origin);
        QCOMPARE(getUrlHost(url).value_or(QStringLiteral("-")), host);
        QCOMPARE(getUrlOrigin(url).value_or(QStringLiteral("-")), origin);
    }
    void urlJoin()
    {
        QCOMPARE(urlLtrim(QStringLiteral("//a/")), QStringLiteral("a/"));
        QCOMPARE(urlRtrim(QStringLiteral("/a//")), QStringLiteral("/a"));
        // The join has one slash whether both sides bring one or neither does, and the "//" after
        // the scheme stays.
        QCOMPARE(urlJoinPath(QStringLiteral("http://h/"), QStringLiteral("/p")), QStringLiteral("http://h/p"));
        QCOMPARE(urlJoinPath(QStringLiteral("http://h"), QStringLiteral("p")), QStringLiteral("http://h/p"));
    }

    void biliIds_data()
    {
        // Names the helper that biliIds() calls, so one table serves them all. A name missing from
        // the chain there leaves got empty, which matches no expected value and fails the row.
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");   // "-" for nothing
        // Blanks inside the id are dropped and the prefix is put in upper case.
        QTest::addRow("avid with spaces") << "avid" << "av 12 3" << "AV123";
        QTest::addRow("avid mixed case in a link") << "avid" << "https://x/video/aV99?p=1" << "AV99";
        QTest::addRow("avid none") << "avid" << "bv" << "-";
        // Only the "BV" prefix changes case. The remaining characters are case-sensitive and must
        // come through as they are, and the id stops before the slash.
        QTest::addRow("bvid in a link") << "bvid" << "https://www.bilibili.com/video/bv17x411w7KC/?p=2" << "BV17x411w7KC";
        QTest::addRow("bvid too short") << "bvid" << "BV17x41" << "-";
        QTest::addRow("auid") << "auid" << "au 77" << "AU77";
        QTest::addRow("av170001") << "av2bv" << "av170001" << "BV17x411w7KC";
        QTest::addRow("av2") << "av2bv" << "av2" << "BV1xx411c7mD";
        QTest::addRow("av0") << "av2bv" << "av0" << "-";
        // The number is larger than a signed 64-bit integer holds; the expected answer is nothing,
        // not a wrapped id.
        QTest::addRow("av too long") << "av2bv" << "av99999999999999999999" << "-";
        QTest::addRow("bv from bv") << "getBvid" << "BV1xx411c7mD" << "BV1xx411c7mD";
        // Without a BV id in the text, the av id found in it is converted, giving the same result
        // as the av170001 row above.
        QTest::addRow("bv from av") << "getBvid" << "look at av170001" << "BV17x411w7KC";
        QTest::addRow("auid number") << "auidInt" << "AU123" << "123";
        QTest::addRow("uid whole number") << "uid" << " 4567 " << "4567";
        QTest::addRow("uid in a link") << "uid" << "https://space.bilibili.com/9876?x=1" << "9876";
        QTest::addRow("uid none") << "uid" << "abc" << "-";
        QTest::addRow("media id in a link") << "mediaId" << "https://x/medialist/detail/ml12345?t=9" << "12345";
        QTest::addRow("media id number") << "mediaId" << "678" << "678";
        // Digits in a link count only after "ml"; a bare number is accepted only when it is the
        // whole text, as in the row before.
        QTest::addRow("media id none") << "mediaId" << "https://x/9" << "-";
    }
    void biliIds()
    {
        QFETCH(QString, function);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        auto text = [](const auto &v) -> QString {
            if (!v)
                return QStringLiteral("-");
            // The helpers return optionals of text or of integers. The branch has to be chosen at
            // compile time, since QString::number does not accept a QString.
            if constexpr (std::is_same_v<std::decay_t<decltype(*v)>, QString>)
                return *v;
            else
                return QString::number(*v);
        };
        QString got;
        if (function == "avid") got = text(MyGlobalUtil_c::filterAvid(input));
        else if (function == "bvid") got = text(MyGlobalUtil_c::filterBvid(input));
        else if (function == "auid") got = text(MyGlobalUtil_c::filterAuid(input));
        else if (function == "av2bv") got = text(MyGlobalUtil_c::biliAvidToBvid(input));
        else if (function == "getBvid") got = text(MyGlobalUtil_c::getBvidFromStr(input));
        else if (function == "auidInt") got = text(MyGlobalUtil_c::getAuidFromStrToInt(input));
        else if (function == "uid") got = text(MyGlobalUtil_c::getBiliUidFromStr(input));
        else if (function == "mediaId") got = text(MyGlobalUtil_c::getBiliMediaIdFromStr(input));
        QCOMPARE(got, expected);
    }

    void dirSize()
    {
        QTemporaryDir dir;
        // The link targets lie in a folder of their own, so the 5000 bytes can enter the sum only
        // if a link is followed.
        QTemporaryDir outside;
        QVERIFY(dir.isValid() && outside.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("one")), 100));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a/two")), 20));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a/b/.three")), 3));
        // Links are not followed: neither a link to a big file nor one to a folder counts.
        QVERIFY(writeFile(outside.filePath(QStringLiteral("big")), 5000));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("big")), dir.filePath(QStringLiteral("link"))));
        QVERIFY(QFile::link(outside.path(), dir.filePath(QStringLiteral("a/dirlink"))));
        // 100 + 20 + 3: files at all depths count, hidden ones included, and folders add nothing.
        // A missing folder gives 0 and not an error.
        QCOMPARE(QCoro::waitFor(getDirSize(dir.path())), qint64(123));
        QCOMPARE(QCoro::waitFor(getDirSize(dir.filePath(QStringLiteral("missing")))), qint64(0));
    }

    void dirSizeStopsAtAnError()
    {
        // A tree deeper than PATH_MAX cannot be listed by path: the sum so far and one entry.
        // Built with *at() calls inside the test root, which the run wrapper removes.
        const QByteArray root = qgetenv("TESSELO_TEST_ROOT") + "/deep";
        QVERIFY(QDir().mkpath(QString::fromLocal8Bit(root)));
        QVERIFY(writeFile(QString::fromLocal8Bit(root) + QStringLiteral("/top"), 5));
        // Twenty levels of 250 characters plus a slash make 5020 bytes, above Linux's PATH_MAX of
        // 4096, while each single name stays within the 255-byte limit for names.
        const QByteArray name(250, 'd');
        int fd = ::open(root.constData(), O_DIRECTORY | O_RDONLY);
        QVERIFY(fd >= 0);
        for (int depth = 0; depth < 20; ++depth) {
            // The name is resolved against the open folder, so the call passes 250 bytes and never
            // the whole path, which would be refused once it grew too long.
            QCOMPARE(::mkdirat(fd, name.constData(), 0700), 0);
            // The child is opened before its parent is closed because the parent's descriptor is
            // what the name is looked up against.
            const int next = ::openat(fd, name.constData(), O_DIRECTORY | O_RDONLY);
            ::close(fd);
            fd = next;
            QVERIFY(fd >= 0);
        }
        ::close(fd);
        int severe = 0;
        const int id = MyLogger::addListener([&](MyLogLevel level, const QString &, const QString &message, qint64, qint64) {
            if (level == MyLogLevel::Severe && message.contains(QStringLiteral("获取目录大小出错")))
                ++severe;
        });
        const qint64 size = QCoro::waitFor(getDirSize(QString::fromLocal8Bit(root)));
        // The listener holds a reference to severe, so it must be gone before this slot returns.
        // Removing it ahead of the checks matters, as a failing QCOMPARE returns at once.
        MyLogger::removeListener(id);
        // Only the 5 bytes of "top" are counted.
        QCOMPARE(size, qint64(5));
        QCOMPARE(severe, 1);
    }

    void deviceInfo()
    {
        // Reading the text before initDeviceInfo has run must throw, so this slot has to be the
        // first in the process to initialise it.
        QVERIFY_THROWS_EXCEPTION(MyException, MyGlobalUtil_c::deviceUA());
        QCoro::waitFor(MyGlobalUtil_c::initDeviceInfo());
        const QString ua = MyGlobalUtil_c::deviceUA();
        QVERIFY(ua.startsWith(QStringLiteral("{name: ")));
        QVERIFY(ua.endsWith(u'}'));
        QVERIFY(ua.contains(QStringLiteral("kernelVersion: ") + QSysInfo::kernelVersion()));
        // The machine id itself never leaves the machine; a derived id does.
        QFile machineId(QStringLiteral("/etc/machine-id"));
        if (machineId.open(QIODevice::ReadOnly)) {
            // The line end is trimmed off; with it the search below could miss an id that does
            // stand in the text.
            const QByteArray id = machineId.readAll().trimmed();
            QVERIFY(!id.isEmpty() && !ua.contains(QString::fromLatin1(id)));
        }
        QVERIFY(MySystemTypeStr_e::getSystemTypeStr().startsWith(QStringLiteral("linux")));
        // Initialising twice is an error, and the text from the first time must survive it.
        QVERIFY_THROWS_EXCEPTION(MyException, waitOrThrow(MyGlobalUtil_c::initDeviceInfo()));
        QCOMPARE(MyGlobalUtil_c::deviceUA(), ua);
    }

    void loadPlans_data()
    {
        QTest::addColumn<int>("plan");
        QTest::addColumn<bool>("netOk");
        QTest::addColumn<bool>("netNoReply");   // the net loader sets the flag
        QTest::addColumn<bool>("cacheOk");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("calls");
        const int cache = int(MyLoadPlain_e::OnlyCache), net = int(MyLoadPlain_e::OnlyNet), both = int(MyLoadPlain_e::NetOrCache);
        // netOk is true and the result still false, which shows that the net loader is not asked.
        QTest::addRow("cache only") << cache << true << false << false << false << "cache";
        // With OnlyNet the loader gets a null flag, so a loader must test the pointer before
        // writing to it.
        QTest::addRow("net only, no flag holder") << net << true << false << false << true << "net(no flag)";
        QTest::addRow("net ok") << both << true << false << false << true << "net";
        QTest::addRow("net without reply falls back") << both << false << true << true << true << "net,cache";
        // The cache would have succeeded, yet the result is false: the flag opens the way to the
        // cache, not the net loader's failed result.
        QTest::addRow("net error code: no fallback") << both << false << false << true << false << "net";
        QTest::addRow("fallback fails too") << both << false << true << false << false << "net,cache";
    }
    void loadPlans()
    {
        QFETCH(int, plan);
        QFETCH(bool, netOk);
        QFETCH(bool, netNoReply);
        QFETCH(bool, cacheOk);
        QFETCH(bool, expected);
        QFETCH(QString, calls);
        QStringList seen;
        // Both loaders are coroutines that reach their captures through the lambda object, so they
        // must outlive the task. They are locals here, and waitFor ends the task before they go.
        auto cacheLoader = [&]() -> QCoro::Task<bool> {
            seen << QStringLiteral("cache");
            co_return cacheOk;
        };
        auto netLoader = [&](MyObj_c<bool> *flag) -> QCoro::Task<bool> {
            seen << (flag ? QStringLiteral("net") : QStringLiteral("net(no flag)"));
            if (flag && netNoReply)
                flag->value = true;
            co_return netOk;
        };
        QCOMPARE(QCoro::waitFor(MyLoadPlain_c::inline_load(cacheLoader, netLoader, MyLoadPlain_e(plan))), expected);
        // The joined names check both which loaders ran and in what order.
        QCOMPARE(seen.join(u','), calls);
    }

    void throttle()
    {
        QList<int> got;
        // got is declared first, so it is destroyed after the throttle whose callback writes to
        // it. Of 1, 2 and 3 received in one window, only the last is delivered.
        MyThrottle_c<int> t([&](int v) { got << v; }, 200ms);
        t.receive(1);
        t.receive(2);
        t.receive(3);
        QVERIFY(got.isEmpty());   // nothing before the window ends
        QTRY_COMPARE(got, QList<int>{3});
        // Longer than the 200 ms window, so a second callback for the same value would have time
        // to show.
        QTest::qWait(300);
        QCOMPARE(got, QList<int>{3});   // no callback without a value received
        t.receive(4);   // a new window
        QTRY_COMPARE(got, (QList<int>{3, 4}));
    }

    void debounce()
    {
        QList<int> got;
        MyDebounce_c<int> d([&](int v) { got << v; }, 500ms);
        for (int i = 1; i <= 4; ++i) {
            d.receive(i);
            // The last value is about 100 ms old when the loop ends, leaving some 400 ms of the
            // 500 ms quiet time for the two checks that follow.
            QTest::qWait(100);
        }
        QVERIFY(got.isEmpty());   // each call restarted the quiet time
        QVERIFY(d.isPending());
        QTRY_COMPARE(got, QList<int>{4});
        QVERIFY(!d.isPending());
    }
};

// Sets up a QCoreApplication, whose event loop the timers and coroutines need, and no display.
QTEST_GUILESS_MAIN(TestGlobalUtil)
#include "tst_globalutil.moc"
