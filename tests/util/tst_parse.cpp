/*
 * Checks the conversions between raw values and text: durations, lyric times, file sizes, counts,
 * colours, settings rows, integers and JSON lists. Formatting is tested with tables whose rows sit
 * at the edges of rounding, truncation and unit changes. Parsing is tested for what it refuses as
 * much as for what it accepts, with an empty optional standing for refused input. The settings
 * tests pass setters that record their calls, so a refused value shows as a call that did not
 * happen.
 */
#include "MyLogger.h"
#include "MyParse_c.h"

#include <QTest>

using namespace std::chrono;

class TestParse : public QObject {
    Q_OBJECT

private slots:
    void duration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<int>("separator");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        // The enums travel through the table as int and are cast back in duration().
        const int sym = int(MySeparatorType_e::Symbol), chr = int(MySeparatorType_e::Char);
        const int hms = int(MyFormatDurationType_e::_HH_MMSS), auto_ = int(MyFormatDurationType_e::AutoHM);
        QTest::addRow("65 s") << qint64(65'000) << sym << hms << "01:05";
        // 3,725 s is 1 h, 2 min and 5 s. The hour appears only when there is one and is not
        // padded, while minutes and seconds take two digits.
        QTest::addRow("3,725 s") << qint64(3'725'000) << sym << hms << "1:02:05";
        QTest::addRow("zero") << qint64(0) << sym << hms << "00:00";
        QTest::addRow("59.999 s truncates") << qint64(59'999) << sym << hms << "00:59";
        // Hours run on past 24 and do not turn into days.
        QTest::addRow("25 h") << qint64(90'000'000) << sym << hms << "25:00:00";
        QTest::addRow("5,400 s in words") << qint64(5'400'000) << chr << auto_ << "1小时30分钟";
        // In words a zero part is left out, so no minutes follow the hour.
        QTest::addRow("3,600 s in words") << qint64(3'600'000) << chr << auto_ << "1小时";
        // AutoHM has no seconds part, so anything under a minute leaves an empty text.
        QTest::addRow("45 s in words is empty") << qint64(45'000) << chr << auto_ << "";
        QTest::addRow("zero AutoHM") << qint64(0) << sym << auto_ << "";
        // 90 s is one whole minute; the remaining 30 s are dropped, not rounded up.
        QTest::addRow("90 s AutoHM symbols") << qint64(90'000) << sym << auto_ << "1";
        QTest::addRow("65 s in words with seconds") << qint64(65'000) << chr << hms << "01分钟05秒";
        QTest::addRow("negative formats as zero") << qint64(-5'000) << sym << hms << "00:00";
    }
    void duration()
    {
        QFETCH(qint64, ms);
        QFETCH(int, separator);
        QFETCH(int, type);
        QFETCH(QString, expected);
        QCOMPARE(MyParse_c::formatDurationStr(milliseconds(ms), {MySeparatorType_e(separator), MyFormatDurationType_e(type)}),
                 expected);
    }

    void lyricTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::addRow("65.5") << 65.5 << "01:05.50";
        // 6000 / 60 is 100 minutes; this format has no hour part to carry into.
        QTest::addRow("6000 takes a third minute digit") << 6000.0 << "100:00.00";
        // Hundredths are cut off, not rounded. Rounding would carry 59.999 over into the next
        // minute.
        QTest::addRow("59.999") << 59.999 << "00:59.99";
        QTest::addRow("-1") << -1.0 << "00:00.00";
        QTest::addRow("0") << 0.0 << "00:00.00";
        // NaN and infinity have no integer value, so they must be caught before any conversion;
        // both come out as zero, like negative times.
        QTest::addRow("NaN") << qQNaN() << "00:00.00";
        QTest::addRow("infinity") << qInf() << "00:00.00";
        QTest::addRow("0.07") << 0.07 << "00:00.07";
        QTest::addRow("605.1") << 605.1 << "10:05.10";
        // Taken in whole milliseconds: 2.01 s and 1.36 s are a hair below their hundredths as doubles.
        QTest::addRow("2.01") << 2.01 << "00:02.01";
        QTest::addRow("1.36") << 1.36 << "00:01.36";
        // 12,349 ms divided by 10 gives 1234 hundredths, and the last 9 is dropped.
        QTest::addRow("12.349 truncates") << 12.349 << "00:12.34";
        QTest::addRow("61.5") << 61.5 << "01:01.50";
        QTest::addRow("-0.5") << -0.5 << "00:00.00";
    }
    void lyricTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(MyParse_c::formatLyricTimeStr(seconds), expected);
    }

    void fileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::addRow("0") << qint64(0) << "0 B";
        QTest::addRow("negative") << qint64(-5) << "0 B";
        QTest::addRow("1") << qint64(1) << "1 B";
        QTest::addRow("1000") << qint64(1000) << "1000 B";
        QTest::addRow("1024") << qint64(1024) << "1 KB";
        QTest::addRow("1536") << qint64(1536) << "1.5 KB";
        // 1,234,567 / 1,048,576 is about 1.177, rounded to two places. Zeros at the end of the
        // fraction are dropped, as in "1.5 KB" above.
        QTest::addRow("1,234,567") << qint64(1'234'567) << "1.18 MB";
        // 1152 / 1024 is exactly 1.125. Rounding ties to the even digit would give 1.12, so the
        // half has to go up.
        QTest::addRow("1152: a tie rounds up") << qint64(1152) << "1.13 KB";
        QTest::addRow("1025: fraction below 0.005") << qint64(1025) << "1 KB";
        QTest::addRow("3 GiB") << qint64(3) * 1024 * 1024 * 1024 << "3 GB";
        // 2^62 bytes over 2^50 is 2^12, or 4096; PB is the last unit, so the number grows instead.
        QTest::addRow("beyond PB stays in PB") << (qint64(1) << 62) << "4096 PB";
    }
    void fileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(MyParse_c::formatFileSizeStr(bytes), expected);
    }

    void count_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::addRow("9999") << qint64(9999) << "9999";
        QTest::addRow("12,345") << qint64(12'345) << "1.2万";
        // 12,500 / 10,000 is exactly 1.25, again a tie that goes up.
        QTest::addRow("12,500 rounds half up") << qint64(12'500) << "1.3万";
        // The unit is picked from the count before rounding: 99,999,999 is still below 亿 (10^8),
        // and 9999.9999 then rounds to 10000.0.
        QTest::addRow("99,999,999") << qint64(99'999'999) << "10000.0万";
        QTest::addRow("123,456,789") << qint64(123'456'789) << "1.2亿";
        QTest::addRow("negative") << qint64(-20) << "-20";
    }
    void count()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(MyParse_c::formatNumStr(n), expected);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("argb");
        QTest::addRow("#ffffff") << "#ffffff" << true << 0xFFFFFFFFu;
        QTest::addRow("ffffff without #") << "ffffff" << true << 0xFFFFFFFFu;
        QTest::addRow("alpha 80") << "#80ffffff" << true << 0x80FFFFFFu;
        QTest::addRow("black") << "#000000" << true << 0xFF000000u;
        // Full alpha is added for short texts, not for an alpha of zero; otherwise transparent
        // black would turn opaque.
        QTest::addRow("transparent black keeps alpha 0") << "#00000000" << true << 0x00000000u;
        QTest::addRow("upper case") << "#FF102030" << true << 0xFF102030u;
        QTest::addRow("longer keeps the low 32 bits") << "#12ff102030" << true << 0xFF102030u;
        // The digits exceed 64 bits, so a plain integer parse would fail. The last eight,
        // 80ff0000, make the colour.
        QTest::addRow("over 16 digits keeps the low 32 bits") << "#1234567890abcdef0180ff0000" << true << 0x80FF0000u;
        // Three digits are not the CSS short form: "fff" is the number 0x000FFF and does not
        // become white.
        QTest::addRow("three digits get full alpha") << "fff" << true << 0xFF000FFFu;
        QTest::addRow("not hexadecimal") << "#zzzzzz" << false << 0u;
        QTest::addRow("only #") << "#" << false << 0u;
        // Number parsers often accept a sign; a colour must not.
        QTest::addRow("sign") << "-1" << false << 0u;
    }
    void colours()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(quint32, argb);
        const std::optional<MyArgb> c = MyParse_c::parseString2Color(text);
        QCOMPARE(c.has_value(), valid);
        // argb has a meaning only in valid rows; in the others the 0 just fills the column.
        if (valid) {
            QCOMPARE(*c, argb);
            // Back to text and again: the same colour.
            QCOMPARE(MyParse_c::parseString2Color(MyParse_c::parseColor2String(c)), c);
        }
    }
    void colourText()
    {
        QCOMPARE(MyParse_c::parseColor2String(MyArgb(0xFF000000)), QStringLiteral("#ff000000"));
        // Every byte keeps its leading zero, which holds the text at eight digits with alpha
        // first.
        QCOMPARE(MyParse_c::parseColor2String(MyArgb(0x0A0B0C0D)), QStringLiteral("#0a0b0c0d"));
        QVERIFY(!MyParse_c::parseColor2String(std::nullopt));
        QVERIFY(!MyParse_c::parseString2Color(std::nullopt));
    }

    void settingsRows()
    {
        // A bool row: only "true" and "false" call the setter; anything else leaves the default.
        QList<std::optional<bool>> seen;
        auto setBool = [&](bool v) { seen << v; };
        for (const char *value : {"true", "false", "1", "TRUE", ""})
            MyParse_c::parseSingletionEntityDB_bool(QString::fromLatin1(value), setBool);
        MyParse_c::parseSingletionEntityDB_bool(std::nullopt, setBool);
        // Six calls go in and two reach the setter. "1" and "TRUE" are refused, so the match is
        // exact and case counts.
        QCOMPARE(seen, (QList<std::optional<bool>>{true, false}));

        // An int row through a mapper that knows 1..3.
        QList<int> ints;
        const std::function<std::optional<int>(qint64)> mapper = [](qint64 n) -> std::optional<int> {
            return n >= 1 && n <= 3 ? std::optional<int>(int(n)) : std::nullopt;
        };
        const std::function<void(int)> setInt = [&](int v) { ints << v; };
        for (const char *value : {"2", " 3 ", "4", "x", "2.0"})
            MyParse_c::parseSingletionEntityDB_int<int>(QString::fromLatin1(value), mapper, setInt);
        // "2" and " 3 " pass, the latter because blanks around a number are allowed. The mapper
        // refuses 4, while "x" and "2.0" are not integers.
        QCOMPARE(ints, (QList<int>{2, 3}));
        QCOMPARE(MyParse_c::parseIntStr2Enum<int>(QStringLiteral("1"), mapper), std::optional<int>(1));
        QCOMPARE(MyParse_c::parseIntStr2Enum<int>(QStringLiteral("abc"), mapper), std::nullopt);
        QCOMPARE(MyParse_c::parseIntStr2Enum<int>(std::nullopt, mapper), std::nullopt);

        // A parser that gives nothing leaves the setter uncalled.
        QStringList texts;
        const std::function<std::optional<QString>(const QString &)> nonEmpty = [](const QString &s) {
            return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
        };
        const std::function<void(QString)> setText = [&](QString s) { texts << s; };
        MyParse_c::parseSingletionEntityDB<QString>(QStringLiteral("a"), nonEmpty, setText);
        MyParse_c::parseSingletionEntityDB<QString>(QString(), nonEmpty, setText);
        MyParse_c::parseSingletionEntityDB<QString>(std::nullopt, nonEmpty, setText);
        // The empty text is refused by the parser and the missing one has nothing to set, which
        // leaves a single call.
        QCOMPARE(texts, QStringList{"a"});
    }

    void integers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::addRow("plain") << "42" << true << qint64(42);
        QTest::addRow("signed") << "-7" << true << qint64(-7);
        QTest::addRow("plus") << "+7" << true << qint64(7);
        QTest::addRow("spaces") << " 12 " << true << qint64(12);
        QTest::addRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        // One above the largest qint64: the answer is nothing, not a wrapped or clamped number.
        QTest::addRow("too large") << "9223372036854775808" << false << qint64(0);
        QTest::addRow("real") << "1.5" << false << qint64(0);
        QTest::addRow("hex") << "0x10" << false << qint64(0);
        QTest::addRow("sign alone") << "-" << false << qint64(0);
        QTest::addRow("empty") << "" << false << qint64(0);
        // Only ASCII digits count, although Unicode classes these as digits too.
        QTest::addRow("arabic-indic digits") << QString::fromUtf8("١٢") << false << qint64(0);
    }
    void integers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const auto n = MyParse_c::tryParseInt(text);
        QCOMPARE(n.has_value(), valid);
        if (valid)
            QCOMPARE(*n, value);
    }

    void timeOfDay()
    {
        QCOMPARE(MyParse_c::parseMinute2TimeOfDay(0), (MyTimeOfDay{0, 0}));
        // 125 is 2 * 60 + 5. A negative count, as in the next check, gives 0:30 for -30 and not
        // 23:30.
        QCOMPARE(MyParse_c::parseMinute2TimeOfDay(125), (MyTimeOfDay{2, 5}));
        QCOMPARE(MyParse_c::parseMinute2TimeOfDay(-30), (MyTimeOfDay{0, 30}));
    }

    void intLists()
    {
        const ordered_json list = ordered_json::parse(R"([1, "2", 1.5, "x", " 3", true, [4], null, -5, 2.0])");
        // Integers and texts that hold integers are kept in order, and the rest is skipped without
        // failing the list. 2.0 is dropped although its value is whole, since JSON parsing stores
        // it as a floating-point number.
        QCOMPARE(MyParse_c::parseListItemToInt(list), (QList<qint64>{1, 2, 3, -5}));
        QCOMPARE(MyParse_c::parseListItemToInt(ordered_json::object()), QList<qint64>());

        QCOMPARE(MyParse_c::tryParseStringToListInt(QStringLiteral("[7, \"9\"]")), (QList<qint64>{7, 9}));
        // An empty list is a valid result and differs from the empty optional given below for text
        // that is no list.
        QCOMPARE(MyParse_c::tryParseStringToListInt(QStringLiteral("[]")), QList<qint64>());

        // Not a list: nothing, and one SEVERE entry naming the text.
        QStringList logged;
        const int id = MyLogger::addListener([&](MyLogLevel level, const QString &, const QString &message, qint64, qint64) {
            if (level == MyLogLevel::Severe)
                logged << message;
        });
        // This is valid JSON but not a list, while the next text does not parse at all. Both give
        // nothing, and each logs one entry.
        QCOMPARE(MyParse_c::tryParseStringToListInt(QStringLiteral("{\"a\":1}")), std::nullopt);
        QCOMPARE(MyParse_c::tryParseStringToListInt(QStringLiteral("[1,")), std::nullopt);
        // The listener writes into the local logged, so it must be removed before the slot can
        // return, including the early return of a failing check.
        MyLogger::removeListener(id);
        QCOMPARE(logged.size(), 2);
        QVERIFY(logged[0].contains(QStringLiteral("json 解析错误")));
        QVERIFY(logged[1].contains(QStringLiteral("[1,")));
    }
};

QTEST_GUILESS_MAIN(TestParse)
#include "tst_parse.moc"
