// The LRC reader and writer and the lyric records: the reader's lines as a table, texts in every
// encoding and line ending a file may have, what ffmpeg's LRC muxer writes and what its demuxer
// reads of ours, the write-then-read of times and of a bilingual lyric, and the records' JSON
// bytes, hash and readers.
#include "EntityTestUtil.h"
#include "LyricEntity.h"
#include "MyLyric.h"
#include "MyParse_c.h"
#include "MySrc.h"
#include "MySrcFileOps_c.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <iconv.h>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// "ti=…;ar=…;al=…;by=…" for the tags that are set, then "time:content" per line, joined by "|".
QString dump(const LyricSrcEntity_c &r)
{
    // Unset tags leave out the "#" as well, so an expected string without one also states that all
    // four tags are empty. A title T with one line at 1.5 s gives "ti=T#1.5:a".
    QStringList tags;
    for (const auto &[k, v] : {std::pair{u"ti"_s, r.ti}, {u"ar"_s, r.ar}, {u"al"_s, r.al}, {u"by"_s, r.by}})
        if (!v.isEmpty())
            tags << k + u'=' + v;
    QStringList lines;
    // Twelve significant digits hide binary rounding noise yet keep a time such as 1.0005 whole,
    // and the 'g' form drops trailing zeros, so 62.0 prints as "62". An untimed line shows its
    // stored time, -1.
    for (const LyricSrcItemEntity_c &l : r.lrc)
        lines << QString::number(l.time, 'g', 12) + u':' + l.content;
    return (tags.isEmpty() ? QString() : tags.join(u';') + u'#') + lines.join(u'|');
}

QString parsed(const QString &text) { return dump(MyLyric_c::parseLrcStr(text)); }

// The text in a legacy or UTF-16 encoding, through the C library's converter.
QByteArray encode(const QString &text, const char *encoding)
{
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == iconv_t(-1))
        return {};
    QByteArray in = text.toUtf8();
    // The room has to suffice for a single iconv call, as there is no loop that grows the buffer.
    // An ASCII byte becomes two bytes in UTF-16 and a GB18030 character takes at most four, so
    // four per input byte is enough.
    QByteArray out(in.size() * 4 + 4, Qt::Uninitialized);
    // iconv moves these pointers and lowers the two counts as it works, so it gets copies and the
    // byte arrays stay usable.
    char *inPtr = in.data();
    char *outPtr = out.data();
    size_t inLeft = size_t(in.size()), outLeft = size_t(out.size());
    // The result is kept and tested only after iconv_close, so the descriptor is released on
    // failure too.
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return {};
    // outLeft now holds the unused part of the buffer; cutting it off leaves just the converted
    // bytes.
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

// Runs ffmpeg with the arguments; its standard output, or nothing when it failed.
std::optional<QByteArray> ffmpeg(const QStringList &args)
{
    QProcess p;
    // With -y ffmpeg overwrites an existing output instead of asking, and "-v error" limits its
    // messages to errors.
    p.start(u"ffmpeg"_s, QStringList{u"-v"_s, u"error"_s, u"-y"_s} + args);
    // The wait fails when the program can't be started or runs past 60 seconds. The exit code
    // means something only after a normal exit, so the exit status is tested before it.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

// The start times of an SRT text, in milliseconds.
QList<qint64> srtStarts(const QString &srt)
{
    // The arrow is part of the pattern, so a cue's end time, which stands after it, is not
    // matched.
    static const QRegularExpression cue(u"(\\d+):(\\d+):(\\d+),(\\d+) -->"_s);
    QList<qint64> out;
    for (auto it = cue.globalMatch(srt); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Hours, minutes and seconds are folded into seconds before scaling: 00:01:01,500 is ((0 *
        // 60 + 1) * 60 + 1) * 1000 + 500 = 61500.
        out << ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong()) * 1000
                   + m.captured(4).toLongLong();
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, so the two must be renamed together, and a column
// name must match the variable that QFETCH declares.
class TestLyric : public QObject {
    Q_OBJECT

private slots:
    // ---- the reader -------------------------------------------------------------------------

    void lines_data()
    {
        QTest::addColumn<QString>("text");
        // The expected value is in the form dump() writes; an empty one means that neither a tag
        // nor a line was read.
        QTest::addColumn<QString>("expected");
        QTest::addRow("hundredths") << u"[00:12.34]Hello"_s << u"12.34:Hello"_s;
        QTest::addRow("thousandths") << u"[00:12.345]Hello"_s << u"12.345:Hello"_s;
        QTest::addRow("tenths") << u"[00:12.3]Hello"_s << u"12.3:Hello"_s;
        QTest::addRow("colon fraction") << u"[00:12:34]Hello"_s << u"12.34:Hello"_s;
        QTest::addRow("no fraction") << u"[1:02]x"_s << u"62:x"_s;
        // Seconds are not limited to 59: 1 * 60 + 75 = 135.
        QTest::addRow("seconds past 59") << u"[1:75]x"_s << u"135:x"_s;
        QTest::addRow("signed fraction") << u"[00:01.+5]x"_s << u"1.5:x"_s;
        // A negative minute doesn't give a negative time, which could be mistaken for the -1 of an
        // untimed line; the line is kept at 0.
        QTest::addRow("negative part: at 0") << u"[-1:05.00]A"_s << u"0:A"_s;
        QTest::addRow("minus zero is no negative") << u"[-0:05.00]A"_s << u"5:A"_s;
        QTest::addRow("part past 64 bits counts 0") << u"[99999999999999999999:05]A"_s << u"5:A"_s;
        // A line with several time tags becomes one entry per tag, all with the same text, and the
        // entries are then sorted in among the other lines.
        QTest::addRow("two tags") << u"[00:01.00][00:05.00]Chorus\n[00:03.00]Verse"_s
                                  << u"1:Chorus|3:Verse|5:Chorus"_s;
        QTest::addRow("tags apart by spaces") << u"[00:01.00] [00:02.00]  x"_s << u"1:x|2:x"_s;
        QTest::addRow("ideographic space after a tag") << u"[00:01.00]\u3000Hi"_s << u"1:Hi"_s;
        QTest::addRow("ti") << u"[ti:Song]"_s << u"ti=Song#"_s;
        QTest::addRow("ti keeps its spaces") << u"[ti: Song ]"_s << u"ti= Song #"_s;
        QTest::addRow("offset is ignored") << u"[offset:500]"_s << QString();
        QTest::addRow("empty offset") << u"[offset:]\n[00:01.00]a"_s << u"1:a"_s;
        QTest::addRow("upper-case key is ignored") << u"[TI:x]"_s << QString();
        QTest::addRow("later tag wins") << u"[ar:A]\n[ar:B]"_s << u"ar=B#"_s;
        QTest::addRow("four tags") << u"[ti:t]\n[ar:a]\n[al:l]\n[by:b]"_s << u"ti=t;ar=a;al=l;by=b#"_s;
        // A line that opens with a known key and closes with a bracket is taken whole as a tag, so
        // the time tag inside the value makes no lyric line.
        QTest::addRow("value to the last bracket") << u"[ar:[00:01.00]x]"_s << u"ar=[00:01.00]x#"_s;
        QTest::addRow("colon in a value") << u"[al:A:B]"_s << u"al=A:B#"_s;
        QTest::addRow("key ends at its last colon") << u"[ti:x:y]"_s << u"ti=x:y#"_s;
        QTest::addRow("ffmpeg's header tags") << u"[re:Lavf59.27.100]\n[ve:59.27.100]\n[00:01.00]a"_s << u"1:a"_s;
        QTest::addRow("untimed") << u"Hello"_s << u"-1:Hello"_s;
        QTest::addRow("untimed trimmed") << u"  Hello\t"_s << u"-1:Hello"_s;
        QTest::addRow("blank") << u"   "_s << QString();
        QTest::addRow("tag alone") << u"[00:01.00]"_s << QString();
        QTest::addRow("tags and spaces alone") << u"[00:01.00] [00:02.00]   "_s << QString();
        // Text before the tags is used only when nothing follows them; the next row has text on
        // both sides and keeps the later one.
        QTest::addRow("text before the run") << u"Hello[00:01.00]"_s << u"1:Hello"_s;
        QTest::addRow("text after wins") << u"Hello [00:01.00] World"_s << u"1:World"_s;
        // Only the first run of tags gives times. Once text has followed it, a further tag is part
        // of that text.
        QTest::addRow("later tag stays text") << u"[00:01.00]Hello[00:02.00]World"_s << u"1:Hello[00:02.00]World"_s;
        // Ending in an information tag discards this line altogether: no timed line, no untimed
        // line and no stored tag.
        QTest::addRow("info after a time tag") << u"[00:01.00]Hello [x:y]"_s << QString();
        QTest::addRow("broken tag is text") << u"[1:2.]x"_s << u"-1:[1:2.]x"_s;
        // An untimed line moves with the timed line it was read after: B follows A to the end
        // although C was read last.
        QTest::addRow("disorder") << u"[00:05.00]A\nB\n[00:03.00]C"_s << u"3:C|5:A|-1:B"_s;
        // With no timed line before it, an untimed line has nothing to follow and stays in front.
        QTest::addRow("untimed first") << u"B\n[00:01.00]A"_s << u"-1:B|1:A"_s;
        QTest::addRow("same time keeps order") << u"[00:05.00]Hello\n[00:05.00]你好"_s << u"5:Hello|5:你好"_s;
        QTest::addRow("under a millisecond is equal") << u"[00:01.0005]B\n[00:01.000]A"_s << u"1.0005:B|1:A"_s;
        QTest::addRow("a sub-millisecond run keeps read order") << u"[00:01.0008]B\n[00:01.0004]A\n[00:00.50]C"_s
                                                              << u"0.5:C|1.0008:B|1.0004:A"_s;
        QTest::addRow("two milliseconds sort") << u"[00:01.002]B\n[00:01.000]A"_s << u"1:A|1.002:B"_s;
        // Each untimed line stays behind its own timed line while the pairs change places, which
        // is what keeps a translation with its original.
        QTest::addRow("translations follow") << u"[00:09.00]b\nB\n[00:01.00]a\nA"_s << u"1:a|-1:A|9:b|-1:B"_s;
        QTest::addRow("no ] in a long [a: line") << u"[a:[a:[a:x"_s << u"-1:[a:[a:[a:x"_s;
    }
    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(parsed(text), expected);
    }

    // The same text with every line ending, byte-order mark and encoding a file may have.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The sample has an information tag, timed lines and an untimed one, so a line ending that
        // is missed or counted twice would show in the parsed result.
        const QString text = u"[ti:夜曲]\n[00:01.50]一群嗜血的蚂蚁\n被腐肉所吸引\n[00:03.00]我面无表情\n"_s;
        const auto enc = [](const QString &t, const char *name) { return encode(t, name); };
        QString crlf = text;
        crlf.replace(u"\n"_s, u"\r\n"_s);
        QString cr = text;
        cr.replace(u'\n', u'\r');
        QTest::addRow("utf-8") << text.toUtf8();
        QTest::addRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        // The mark is put in front by hand because the converters with a fixed byte order,
        // UTF-16LE and UTF-16BE, write none.
        QTest::addRow("utf-16le bom") << QByteArray("\xFF\xFE") + enc(text, "UTF-16LE");
        QTest::addRow("utf-16be bom") << QByteArray("\xFE\xFF") + enc(text, "UTF-16BE");
        // GB18030 extends GBK, and these common characters have the same bytes in both, so the
        // result serves as GBK text.
        QTest::addRow("gbk") << enc(text, "GB18030");
        QTest::addRow("crlf") << crlf.toUtf8();
        QTest::addRow("cr") << cr.toUtf8();
        QTest::addRow("gbk crlf") << enc(crlf, "GB18030");
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        // For the GB18030 rows an empty array means that encode() failed, so the test stops here
        // and not at a puzzling mismatch later.
        QVERIFY(!bytes.isEmpty());
        const std::optional<QString> text = MySrcFileOps_c::toUtf8String(bytes);
        QVERIFY(text);
        QCOMPARE(parsed(*text), u"ti=夜曲#1.5:一群嗜血的蚂蚁|-1:被腐肉所吸引|3:我面无表情"_s);
    }

    void tenThousandLines()
    {
        // Written last line first, each with its translation: read back in time order.
        QString text;
        // Line i is set at i tenths of a second: i = 9999 gives 9999 / 600 = 16 minutes, 999 % 60
        // = 39 seconds and 90 hundredths, so [16:39.90].
        for (int i = 9999; i >= 0; --i)
            text += u"[%1:%2.%3]line %4\ntranslation %4\n"_s.arg(i / 600, 2, 10, QChar(u'0')).arg(i / 10 % 60, 2, 10, QChar(u'0')).arg(i % 10 * 10, 2, 10, QChar(u'0')).arg(i);
        const LyricSrcEntity_c r = MyLyric_c::parseLrcStr(text);
        QCOMPARE(r.lrc.size(), 20000);
        for (int i = 0; i < 10000; ++i) {
            // After the sort, line i must be at 2 * i with its translation right behind it. One
            // pair out of place would shift or swap the contents checked here.
            QCOMPARE(r.lrc[2 * i].content, u"line %1"_s.arg(i));
            QCOMPARE(r.lrc[2 * i + 1].content, u"translation %1"_s.arg(i));
            QCOMPARE(r.lrc[2 * i + 1].time, -1.0);
        }
    }

    // 100 KB of "[a:" read as one line (the speed is the benchmark's); with a "]" at its end the
    // line is an information line of an unknown key.
    void hostileLine()
    {
        const QString line = u"[a:"_s.repeated(34000);
        LyricSrcEntity_c r = MyLyric_c::parseLrcStr(line);
        QCOMPARE(r.lrc.size(), 1);
        // Without a closing bracket there is no tag at all, so the whole text is kept as one
        // untimed line.
        QCOMPARE(r.lrc[0].content, line);
        r = MyLyric_c::parseLrcStr(line + u']');
        QVERIFY(r.lrc.isEmpty());
        // Only the last "[1:" is completed by "2]", which makes the tag [1:2], or 62 seconds. The
        // unfinished openings before it must not hide it.
        r = MyLyric_c::parseLrcStr(u"[1:"_s.repeated(34000) + u"2]"_s);
        QCOMPARE(r.lrc.size(), 1);
        QCOMPARE(r.lrc[0].time, 62.0);
    }

    // ---- the writer -------------------------------------------------------------------------

    void writeReadEveryHundredth()
    {
        LyricSrcEntity_c r;
        // This covers every hundredth from 0 to 599.99 s. Many have no exact double: 0.29 * 100
        // comes out just below 29, so plain truncation would write 28.
        for (int k = 0; k < 60000; ++k)
            r.lrc << LyricSrcItemEntity_c{k / 100.0, u"x"_s};
        const QString text = r.toLyricString();
        const LyricSrcEntity_c back = MyLyric_c::parseLrcStr(text);
        QCOMPARE(back.lrc.size(), r.lrc.size());
        for (int k = 0; k < 60000; ++k) {
            // The expected text is built from the integer k alone, so no floating-point error can
            // enter it: k = 59999 gives 09:59.99.
            const QString written = u"%1:%2.%3"_s.arg(k / 6000, 2, 10, QChar(u'0')).arg(k / 100 % 60, 2, 10, QChar(u'0')).arg(k % 100, 2, 10, QChar(u'0'));
            if (MyParse_c::formatLyricTimeStr(r.lrc[k].time) != written)
                QFAIL(qPrintable(u"%1 s is written %2"_s.arg(r.lrc[k].time).arg(MyParse_c::formatLyricTimeStr(r.lrc[k].time))));
            // The reader may build the double in another way than k / 100.0, so a tiny difference
            // is allowed. It is far below the hundredth that the text can express.
            if (std::abs(back.lrc[k].time - r.lrc[k].time) > 1e-9)
                QFAIL(qPrintable(u"%1 s reads back as %2"_s.arg(r.lrc[k].time).arg(back.lrc[k].time)));
        }
    }

    void writeReadBilingual()
    {
        LyricSrcEntity_c r;
        // A time of -1 marks an untimed line, which is written without a tag. The two originals at
        // 5.5 s check that equal times neither merge nor exchange their translations.
        r.lrc = {{0, u"intro"_s}, {1, u"A"_s}, {-1, u"甲"_s}, {5.5, u"B"_s}, {-1, u"乙"_s}, {5.5, u"C"_s}, {-1, u"丙"_s}};
        const QString text = r.toLyricString();
        QCOMPARE(text, u"[00:00.00]intro\n[00:01.00]A\n甲\n[00:05.50]B\n乙\n[00:05.50]C\n丙\n"_s);
        QCOMPARE(dump(MyLyric_c::parseLrcStr(text)), dump(r));
    }

    void offsetTime()
    {
        QList<LyricSrcItemEntity_c> lines{{0, u"a"_s}, {-1, u"b"_s}, {10, u"c"_s}};
        LyricSrcItemEntity_c::offsetTime(lines, 0);
        QCOMPARE(lines[2].time, 10.0);
        LyricSrcItemEntity_c::offsetTime(lines, 1.5);
        // A line at exactly 0 stays there and an untimed line keeps its -1; shifting the latter to
        // 0.5 would turn a translation into a timed line.
        QCOMPARE(lines[0].time, 0.0);
        QCOMPARE(lines[1].time, -1.0);
        QCOMPARE(lines[2].time, 11.5);
        LyricSrcItemEntity_c::offsetTime(lines, -21.5);
        // The shift is not clamped at 0: 11.5 - 21.5 is stored as -10.
        QCOMPARE(lines[2].time, -10.0);
    }

    // ---- ffmpeg's LRC -----------------------------------------------------------------------

    void ffmpegMuxerIsRead()
    {
        if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty())
            QSKIP("needs ffmpeg");
        QTemporaryDir dir;
        const QString srt = dir.filePath(u"a.srt"_s);
        QFile f(srt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The start times are whole hundredths, the precision an LRC time is written with here, so
        // nothing is lost on the way and the times can be compared exactly.
        f.write("1\n00:00:00,070 --> 00:00:01,000\nfirst line\n\n2\n00:00:01,360 --> 00:00:02,000\n第二行\n\n"
                "3\n00:01:01,500 --> 00:01:03,000\nthird\n\n4\n00:10:05,100 --> 00:10:06,000\nfourth\n\n");
        // Closing flushes the buffered text, without which ffmpeg could read an empty or partial
        // file.
        f.close();
        QVERIFY(ffmpeg({u"-i"_s, srt, dir.filePath(u"a.lrc"_s)}));
        const std::optional<QString> lrc = MySrcFileOps_c::readFileToString(dir.filePath(u"a.lrc"_s), 1 << 20);
        QVERIFY(lrc);
        QCOMPARE(parsed(*lrc), u"0.07:first line|1.36:第二行|61.5:third|605.1:fourth"_s);
    }

    void ffmpegDemuxerReadsOurTimes()
    {
        if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty())
            QSKIP("needs ffmpeg");
        // Digits past the hundredths are cut, not rounded: 12.349 is expected as 12340 ms, and
        // 59.999 as 59990 ms rather than the full minute that rounding would give.
        const QList<double> times{0.07, 1.36, 2.01, 12.349, 59.999, 61.5, 605.1, 3599.99};
        const QList<qint64> expected{70, 1360, 2010, 12340, 59990, 61500, 605100, 3599990};
        LyricSrcEntity_c r;
        for (double t : times)
            r.lrc << LyricSrcItemEntity_c{t, u"line %1"_s.arg(t)};
        QTemporaryDir dir;
        QFile f(dir.filePath(u"ours.lrc"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(r.toLyricString().toUtf8());
        f.close();
        // The output "-" is standard output, which has no file extension to tell the format, so
        // "-f srt" must name it.
        const std::optional<QByteArray> srt = ffmpeg({u"-i"_s, f.fileName(), u"-f"_s, u"srt"_s, u"-"_s});
        QVERIFY(srt);
        QCOMPARE(srtStarts(QString::fromUtf8(*srt)), expected);
    }

    // ---- the records ------------------------------------------------------------------------

    void textGoldenBytes()
    {
        LyricSrcEntity_c r;
        r.ti = u"T"_s;
        r.lrc = {{12.34, u"a"_s}, {-1, u"译"_s}};
        // This fixes the key order, the empty strings for unset tags and the decimal form of a
        // whole time, -1.0.
        QCOMPARE(r.toJsonStr(), u"{\"ti\":\"T\",\"ar\":\"\",\"al\":\"\",\"by\":\"\",\"lrc\":[{\"time\":12.34,\"content\":\"a\"},{\"time\":-1.0,\"content\":\"译\"}]}"_s);
        QCOMPARE(r.jsonMd5(), u"65717ff1e1f635766cd05a4af5e259dc"_s);
        QCOMPARE(LyricSrcEntity_c::fromJsonStr(r.toJsonStr()), r);
    }

    void recordGoldenBytes()
    {
        // In a default record an unset hash or date is null, whereas src_info is the text "{}",
        // not an object and not null.
        QCOMPARE(LyricEntity_c().toJsonStr_noSrc(),
                 J("{'lrcid':-1,'uid':-1,'copyright':-1,'state':-1,'access':-1,'type':-1,'name':'','artist':'','depict':'',"
                   "'love':0,'used':0,'infoAvailable':false,'src_info':'{}','src_hash':null,'srcAvailable':false,"
                   "'islove':false,'isused':false,'created_time':null,'lasted_time':null}"));
        LyricEntity_c r;
        r.lrcid = 1000003;
        r.type = LyricEntity_c::typeLocalFile;
        r.state = 200;
        r.name = u"a"_s;
        r.src_info = LyricSrcInfo_c{MySrcType_e::Local, u"/m/a.lrc"_s};
        r.lasted_time = 1700000000000;
        r.src.lrc = {{1, u"x"_s}};
        const QString text = r.toJsonStr_noSrc();
        // The source info is JSON inside a JSON string, hence the escaped quotes.
        QVERIFY(text.contains(u"\"src_info\":\"{\\\"type\\\":\\\"local\\\",\\\"src_position\\\":\\\"/m/a.lrc\\\"}\""_s));
        LyricEntity_c back = LyricEntity_c::fromJsonStr(text);
        // The text written by toJsonStr_noSrc has no lyric lines, so they come back empty and are
        // put back by hand before the whole records are compared.
        QVERIFY(back.src.lrc.isEmpty());
        back.src = r.src;
        QCOMPARE(back, r);
    }

    void textReaders_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        // The log column holds the expected log lines joined by commas; empty means that nothing
        // may be logged.
        QTest::addColumn<QString>("logged");
        QTest::addRow("lines as a list") << J("{'lrc':[{'time':1.5,'content':'a'}]}") << u"1.5:a"_s << QString();
        QTest::addRow("lines as text") << J("{'lrc':'[{\\'time\\':1.5,\\'content\\':\\'a\\'}]'}") << u"1.5:a"_s << QString();
        QTest::addRow("empty text: no lines") << J("{'ti':'t','lrc':''}") << u"ti=t#"_s << QString();
        QTest::addRow("integer time") << J("{'lrc':[{'time':12,'content':'a'}]}") << u"12:a"_s << QString();
        // A time that is missing or of the wrong kind becomes 0 and the line stays, without a log
        // entry. Content of the wrong kind, further down, costs the whole record and is logged.
        QTest::addRow("time a text") << J("{'lrc':[{'time':'5','content':'a'}]}") << u"0:a"_s << QString();
        QTest::addRow("time missing") << J("{'lrc':[{'content':'a'}]}") << u"0:a"_s << QString();
        QTest::addRow("lrc a number") << J("{'lrc':5}") << QString() << QString();
        QTest::addRow("empty object") << u"{}"_s << QString() << QString();
        QTest::addRow("content a number") << J("{'lrc':[{'time':1,'content':5}]}") << QString() << u"LyricStore/json解析错误"_s;
        QTest::addRow("line not an object") << J("{'lrc':[1]}") << QString() << u"LyricStore/json解析错误"_s;
        QTest::addRow("ti a number") << J("{'ti':1}") << QString() << u"LyricStore/json解析错误"_s;
        QTest::addRow("not JSON") << u"[00:01.00]x"_s << QString() << u"LyricStore/json解析错误"_s;
    }
    void textReaders()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QFETCH(QString, logged);
        // The capture has to exist before the read for that read's messages to reach it.
        LogCapture log;
        QCOMPARE(dump(LyricSrcEntity_c::fromJsonStr(json)), expected);
        QCOMPARE(log.lines().join(u','), logged);
    }

    void recordReaders()
    {
        // One capture serves the whole test, so its lines add up: a size still at 1 after the
        // second read shows that an empty src is not logged.
        LogCapture log;
        // A bad text is logged and skipped; the rest of the record stays.
        LyricEntity_c r = LyricEntity_c::fromJsonStr(J("{'lrcid':7,'name':'n','src':{'lrc':[5]},'src_hash':'h'}"));
        QCOMPARE(r.lrcid, 7);
        QCOMPARE(r.src_hash.value_or(QString()), u"h"_s);
        QVERIFY(r.src.lrc.isEmpty());
        QCOMPARE(log.lines(), QStringList{u"LyricStore/json['src'] 解析错误"_s});
        r = LyricEntity_c::fromJsonStr(J("{'lrcid':7,'src':''}"));
        QCOMPARE(r.lrcid, 7);
        QCOMPARE(log.lines().size(), 1);
        // A wrong kind of value elsewhere gives the default record.
        r = LyricEntity_c::fromJsonStr(J("{'lrcid':'7'}"));
        QCOMPARE(r, LyricEntity_c());
        QCOMPARE(log.lines().last(), u"LyricStore/json 解析错误"_s);
        // Here src_info is a real object where a text holding JSON is expected, so even the valid
        // lrcid is given up for the default record.
        r = LyricEntity_c::fromJsonStr(J("{'lrcid':7,'src_info':{'type':'local'}}"));
        QCOMPARE(r, LyricEntity_c());
    }

    // A record of the service never names a file of this machine.
    void serviceRecords_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<qint64>("read");
        QTest::addRow("101") << qint64(101) << qint64(200);
        QTest::addRow("110") << qint64(110) << qint64(200);
        QTest::addRow("200") << qint64(200) << qint64(200);
        QTest::addRow("-1") << qint64(-1) << qint64(-1);
    }
    void serviceRecords()
    {
        QFETCH(qint64, type);
        QFETCH(qint64, read);
        const ordered_json j{{"lrcid", 5}, {"type", type}, {"src_info", "{\"type\":\"local\",\"src_position\":\"/etc/passwd\"}"}};
        // The plain reader keeps the path. That shows the input is well formed, so the empty info
        // below comes from fromServiceJson and not from a failed parse.
        QCOMPARE(LyricEntity_c::fromJson(j).src_info.src_position.value_or(QString()), u"/etc/passwd"_s);
        const LyricEntity_c r = LyricEntity_c::fromServiceJson(j);
        // Types 101 and 110 are turned into 200, while -1 is left as it is.
        QCOMPARE(r.type, read);
        QCOMPARE(r.src_info, LyricSrcInfo_c());
    }

    void addItem()
    {
        QList<LyricEntity_c> list;
        LyricEntity_c local;
        local.type = 101;
        local.lrcid = 1;
        local.src_info = LyricSrcInfo_c{MySrcType_e::Local, u"/a.lrc"_s};
        QVERIFY(LyricEntity_c::addItem(list, local));
        LyricEntity_c samePath = local;
        samePath.lrcid = 2;
        // For this type the path decides: another lrcid doesn't make a second entry of the same
        // file.
        QVERIFY(!LyricEntity_c::addItem(list, samePath));
        LyricEntity_c service;
        service.type = 200;
        service.lrcid = 1;
        // The lrcid equals that of the local entry, yet the record is accepted, so a service id
        // does not collide with a local one.
        QVERIFY(LyricEntity_c::addItem(list, service));
        LyricEntity_c sameId = service;
        sameId.src_info = LyricSrcInfo_c{MySrcType_e::Local, u"/b.lrc"_s};
        // For type 200 the id decides, so a different path doesn't help and the list stays at two
        // entries.
        QVERIFY(!LyricEntity_c::addItem(list, sameId));
        QCOMPARE(list.size(), 2);
    }

    void copies()
    {
        LyricEntity_c r;
        r.access = 200;
        r.copyright = 10;
        r.src.lrc = {{1, u"a"_s}};
        // An argument of nullopt keeps the original's value; only the third, depict, is replaced.
        LyricEntity_c c = r.copyWith(std::nullopt, std::nullopt, u"d"_s);
        QCOMPARE(c.access, 200);
        QCOMPARE(c.copyright, 10);
        QCOMPARE(c.depict, u"d"_s);
        // Changing a line of the copy must not reach the original, so the line lists may not be
        // shared in a visible way.
        c.src.lrc[0].content = u"b"_s;
        QCOMPARE(r.src.lrc[0].content, u"a"_s);

        SongLyricSrc_c a(u"7"_s, SongAppendLyricInfo_c{MySrcType_e::MyId, 1.5});
        QCOMPARE(a, SongLyricSrc_c(u"7"_s, SongAppendLyricInfo_c{MySrcType_e::MyId, 1.5}));
        // Equality includes the optional offset: an absent one differs from 1.5.
        QVERIFY(!(a == SongLyricSrc_c(u"7"_s, SongAppendLyricInfo_c{MySrcType_e::MyId, std::nullopt})));
        SongLyricSrc_c b = copySrcItem(a);
        b.info.offset = 3;
        QCOMPARE(a.info.offset.value_or(0), 1.5);
        // The info's JSON comes first and the source text follows directly, with no separator.
        QCOMPARE(a.toString(), u"{\"type\":\"myid\",\"offset\":1.5}7"_s);
    }
};

// The guiless main creates only a core application, so no display is needed. The moc output is
// included after it because a Q_OBJECT class defined in a .cpp file needs its generated code in
// the same unit.
QTEST_GUILESS_MAIN(TestLyric)
#include "tst_lyric.moc"
