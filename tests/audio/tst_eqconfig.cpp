// The equaliser model: band and preset JSON, the preset list with unreadable elements, the
// export and import texts, the filter text.
#include "MyEQConfig.h"

#include <QTest>

namespace {

// Compares the equaliser model's conversions with exact expected results: bands and presets to
// JSON and back, stored lists, the filter text, and the export and import texts. It works on plain
// values through the model's own functions, so the tests share no state and can run in any order.
// One helper builds a band from frequency and gain and leaves the width fields at their defaults;
// the other flattens a list to one line, so a mismatch shows all bands at once. In stored lists a
// broken element costs only that element, while a text that is no JSON array yields no list.
MyEQConfigItem_c band(double f, double g)
{
    MyEQConfigItem_c b;
    b.centerFrequency = f;
    b.gain = g;
    return b;
}

// Writes each band as frequency/gain/width/width_type. arg() prints a double with six significant
// digits, so 31.0 becomes 31 and 20000.5 just fits; longer values would be rounded and need fixed2
// instead.
QString bandsText(const QList<MyEQConfigItem_c> &bands)
{
    QStringList parts;
    for (const MyEQConfigItem_c &b : bands)
        parts << QStringLiteral("%1/%2/%3/%4").arg(b.centerFrequency).arg(b.gain).arg(b.width).arg(b.width_type);
    return parts.join(u' ');
}

} // namespace

class TestEQConfig : public QObject {
    Q_OBJECT

private slots:
    void bandJson()
    {
        // Compared as text, which pins the key order and the ".0" of whole numbers as well as the
        // values.
        QCOMPARE(dumpJson(band(31, 0).toJson()),
                 QStringLiteral("{\"centerFrequency\":31.0,\"gain\":0.0,\"width\":200.0,\"width_type\":\"h\"}"));
        // Missing keys take their defaults; integers read as reals.
        QCOMPARE(MyEQConfigItem_c::fromJson(ordered_json::parse("{\"centerFrequency\":31.0}")), band(31, 0));
        QCOMPARE(MyEQConfigItem_c::fromJson(ordered_json::parse("{\"centerFrequency\":62,\"gain\":-3}")), band(62, -3));
        // A number in quotes is not converted but throws. The list readers depend on that to tell
        // a broken element from a good one.
        QVERIFY_THROWS_EXCEPTION(std::exception, MyEQConfigItem_c::fromJson(ordered_json::parse("{\"gain\":\"3\"}")));
    }

    // Stored values outside what the editors allow take the nearest allowed value.
    void bandOutOfRange_data()
    {
        // Gains are held to -20 to 20 and frequencies to 0 or more. Such a value is corrected
        // rather than rejected, so the rest of the band survives.
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("frequency");
        QTest::addColumn<double>("gain");
        QTest::addRow("gain above") << "{\"centerFrequency\":100.0,\"gain\":35.5}" << 100.0 << 20.0;
        QTest::addRow("gain below") << "{\"centerFrequency\":100.0,\"gain\":-60.0}" << 100.0 << -20.0;
        QTest::addRow("negative frequency") << "{\"centerFrequency\":-5.0,\"gain\":1.0}" << 0.0 << 1.0;
    }
    void bandOutOfRange()
    {
        QFETCH(QString, json);
        QFETCH(double, frequency);
        QFETCH(double, gain);
        const MyEQConfigItem_c b = MyEQConfigItem_c::fromJson(ordered_json::parse(json.toStdString()));
        QCOMPARE(b.centerFrequency, frequency);
        QCOMPARE(b.gain, gain);
    }

    void presetJsonHoldsBandsAsText()
    {
        const MyEQConfigPage_c page = MyEQConfigPage_c::defaultPage();
        const ordered_json j = page.toJson();
        QVERIFY(j["list"].is_string());
        // The bands are JSON text inside a JSON string, so a second parse is needed to reach them.
        const ordered_json bands = ordered_json::parse(j["list"].get<std::string>());
        QCOMPARE(bands.size(), size_t(7));
        QCOMPARE(dumpJson(bands[0]), QStringLiteral("{\"centerFrequency\":31.0,\"gain\":0.0,\"width\":200.0,\"width_type\":\"h\"}"));
        QCOMPARE(QString::fromStdString(j.begin().key()), QStringLiteral("name"));
        QCOMPARE(MyEQConfigPage_c::fromJson(j), page);
        // Name and description default; a "list" whose JSON is not an array gives no bands.
        const MyEQConfigPage_c bare = MyEQConfigPage_c::fromJson(ordered_json::parse("{\"list\":\"{}\"}"));
        QCOMPARE(bare.name, QStringLiteral("[未知]"));
        QVERIFY(bare.list.isEmpty());
    }

    void defaultPreset()
    {
        // Seven bands with no gain. The import tests start from this list and count on these
        // frequencies.
        const MyEQConfigPage_c page = MyEQConfigPage_c::defaultPage();
        QCOMPARE(page.name, QStringLiteral("自定义预设"));
        QCOMPARE(bandsText(page.list), QStringLiteral("31/0/200/h 62/0/200/h 250/0/200/h 1000/0/200/h 2000/0/200/h "
                                                      "4000/0/200/h 8000/0/200/h"));
    }

    // One malformed preset is skipped and kept; the others are read.
    void pagelistRead_data()
    {
        // The optional separates a row that was never stored, which is no error, from a stored
        // empty text, which is one. Likewise -1 pages means no list at all and 0 an empty one.
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<int>("pages");     // -1: nothing
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<int>("errors");
        MyEQConfigPage_c a;
        a.name = QStringLiteral("a");
        a.list << band(31, 2);
        const QString good = dumpJson(a.toJson());
        QTest::addRow("no row") << std::optional<QString>() << -1 << 0 << 0;
        QTest::addRow("empty text") << std::optional<QString>(QString()) << -1 << 0 << 1;
        QTest::addRow("not JSON") << std::optional<QString>(QStringLiteral("[{")) << -1 << 0 << 1;
        QTest::addRow("not an array") << std::optional<QString>(QStringLiteral("{}")) << -1 << 0 << 1;
        QTest::addRow("empty array") << std::optional<QString>(QStringLiteral("[]")) << 0 << 0 << 0;
        QTest::addRow("two good") << std::optional<QString>(u'[' + good + u',' + good + u']') << 2 << 0 << 0;
        // An array where the bands' text belongs makes the preset unreadable. It stands between
        // two good ones to show that reading goes on after it.
        QTest::addRow("list as array") << std::optional<QString>(u'[' + good + QStringLiteral(",{\"name\":\"b\",\"list\":[]}") + u',' + good + u']')
                                      << 2 << 1 << 1;
        // Each of the three broken elements adds one unreadable entry and one error, whatever its
        // defect; the good preset in front is still read.
        QTest::addRow("no list, broken band text, not an object")
            << std::optional<QString>(u'[' + good + QStringLiteral(",{\"name\":\"c\"},{\"list\":\"[1\"},7") + u']') << 1 << 3 << 3;
        // The band text parses, but its gain has the wrong type. The whole preset then counts as
        // unreadable instead of loading with a band less, so that saving can write it back
        // complete.
        QTest::addRow("band of the wrong type")
            << std::optional<QString>(dumpJson(ordered_json::array({{{"list", "[{\"gain\":\"x\"}]"}}}))) << 0 << 1 << 1;
    }
    void pagelistRead()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(int, pages);
        QFETCH(int, unreadable);
        QFETCH(int, errors);
        const MyEQConfigPage_c::Pagelist read = MyEQConfigPage_c::readPagelist(text);
        QCOMPARE(read.pages ? int(read.pages->size()) : -1, pages);
        QCOMPARE(int(read.unreadable.size()), unreadable);
        QCOMPARE(int(read.errors.size()), errors);
        for (const QStringList &e : read.errors)
            QCOMPARE(e.size(), 2);
        // first() needs a non-empty list. Every row that has pages starts with the good preset, so
        // the order of reading is checked as well.
        if (pages > 0)
            QCOMPARE(read.pages->first().list.first(), band(31, 2));
    }

    // Saving writes the readable presets and then the kept elements verbatim.
    void pagelistKeepsUnreadable()
    {
        // The broken element comes first here and last in the saved text: its content is kept, its
        // place in the list is not.
        const QString stored = QStringLiteral("[{\"name\":\"b\",\"list\":[]},{\"name\":\"a\",\"depict\":\"d\",\"list\":\"[]\"}]");
        const MyEQConfigPage_c::Pagelist read = MyEQConfigPage_c::readPagelist(stored);
        QVERIFY(read.pages);
        QList<MyEQConfigPage_c> pages = *read.pages;
        pages << MyEQConfigPage_c::defaultPage();
        const QString saved = MyEQConfigPage_c::pagelistToJsonText(pages, read.unreadable);
        // Reading the saved text again must give the same two groups, otherwise kept elements
        // would change or vanish over repeated saves.
        const MyEQConfigPage_c::Pagelist again = MyEQConfigPage_c::readPagelist(saved);
        QCOMPARE(*again.pages, pages);
        QCOMPARE(again.unreadable, read.unreadable);
        QVERIFY2(saved.endsWith(QStringLiteral("{\"name\":\"b\",\"list\":[]}]")), qPrintable(saved));
    }

    // The stored text is read as a whole number and limited to 0 to count - 1, so 5 of 2 gives 1.
    // Text that is no whole number gives 0.
    void pageIndex_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addRow("1 of 2") << std::optional<QString>(QStringLiteral("1")) << 2 << 1;
        QTest::addRow("0") << std::optional<QString>(QStringLiteral("0")) << 2 << 0;
        QTest::addRow("5 of 2 -> last") << std::optional<QString>(QStringLiteral("5")) << 2 << 1;
        QTest::addRow("-1 -> first") << std::optional<QString>(QStringLiteral("-1")) << 2 << 0;
        QTest::addRow("abc") << std::optional<QString>(QStringLiteral("abc")) << 2 << 0;
        // Neither cut nor rounded: with three presets 1 and 2 would both be valid, yet the result
        // is 0.
        QTest::addRow("1.5") << std::optional<QString>(QStringLiteral("1.5")) << 3 << 0;
        QTest::addRow("none") << std::optional<QString>() << 2 << 0;
        // Without presets the result is 0 and not count - 1 = -1. That index points at nothing, so
        // a caller has to check for an empty list itself.
        QTest::addRow("no presets") << std::optional<QString>(QStringLiteral("3")) << 0 << 0;
    }
    void pageIndex()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(int, count);
        QFETCH(int, index);
        QCOMPARE(MyEQConfigPage_c::pageIndexFromStored(text, count), index);
    }

    void fixed2_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("whole") << 60.0 << "60.00";
        QTest::addRow("negative") << -2.5 << "-2.50";
        QTest::addRow("rounds") << 31.256 << "31.26";
        // The sign of a negative zero is dropped, so a flat gain never reads "-0.00".
        QTest::addRow("negative zero") << -0.0 << "0.00";
        QTest::addRow("NaN") << qQNaN() << "NaN";
        // From 1e21 on the text changes to exponent form; the next row shows 1e20 still written
        // out with two decimals.
        QTest::addRow("1e21") << 1e21 << "1e+21";
        QTest::addRow("just below 1e21") << 1e20 << "100000000000000000000.00";
    }
    void fixed2()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(MyEQConfigItem_c::fixed2(value), text);
    }

    void filterText()
    {
        // Bands keep their order and are joined by commas. Only frequency and gain go into the
        // text, always with two decimals; the width fields are left out.
        QCOMPARE(MyEQConfigItem_c::toFilterText({band(31.25, -3), band(1000, 2.5)}),
                 QStringLiteral("equalizer=f=31.25:g=-3.00,equalizer=f=1000.00:g=2.50"));
        QCOMPARE(MyEQConfigItem_c::toFilterText({band(60, 3), band(1000, -2.5)}),
                 QStringLiteral("equalizer=f=60.00:g=3.00,equalizer=f=1000.00:g=-2.50"));
        QCOMPARE(MyEQConfigItem_c::toFilterText({}), QString());
    }

    void exportText()
    {
        // Three bands go on a line and each is followed by "; ", so the seven split into 3, 3 and
        // 1. The unfinished last line gets no line break.
        QCOMPARE(MyEQConfigItem_c::exportText(MyEQConfigPage_c::defaultPage().list),
                 QStringLiteral("31.00/0.00; 62.00/0.00; 250.00/0.00; \n"
                                "1000.00/0.00; 2000.00/0.00; 4000.00/0.00; \n"
                                "8000.00/0.00; "));
        QCOMPARE(MyEQConfigItem_c::exportText({}), QString());
    }

    void importText_data()
    {
        QTest::addColumn<bool>("intoDefault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bands");
        QTest::addRow("one band into nothing") << false << "31/20;" << "31/20/200/h";
        // Accepts "=", "," and ":" between the two numbers. 55 and 100 are new and go in by
        // frequency, 250 exists and only takes the gain 3, and -30 is limited to -20. Bands not
        // named in the text stay as they were.
        QTest::addRow("insert, set and clamp")
            << true << "100=-30;55,5 250:3"
            << "31/0/200/h 55/5/200/h 62/0/200/h 100/-20/200/h 250/3/200/h 1000/0/200/h 2000/0/200/h 4000/0/200/h 8000/0/200/h";
        QTest::addRow("no upper frequency bound")
            << true << "20000.5/1" << "31/0/200/h 62/0/200/h 250/0/200/h 1000/0/200/h 2000/0/200/h 4000/0/200/h 8000/0/200/h 20000.5/1/200/h";
        // Words and line breaks around the pairs are passed over, and a gain may carry a plus
        // sign.
        QTest::addRow("words between bands") << false << "bass 60/+4.5;\r\ntreble: 8000/-2\n" << "60/4.5/200/h 8000/-2/200/h";
        QTest::addRow("no match") << false << "hello, world" << "";
        QTest::addRow("same frequency twice keeps the last") << false << "60/1; 60/2;" << "60/2/200/h";
    }
    void importText()
    {
        QFETCH(bool, intoDefault);
        QFETCH(QString, text);
        QFETCH(QString, bands);
        QList<MyEQConfigItem_c> list = intoDefault ? MyEQConfigPage_c::defaultPage().list : QList<MyEQConfigItem_c>();
        MyEQConfigItem_c::importText(text, list);
        QCOMPARE(bandsText(list), bands);
    }

    // The export text read back gives the same bands to two decimals, whatever list it lands in.
    void presetTextRoundTrips()
    {
        // The gains fit into two decimals and can be compared exactly below. 4000.125 does not, so
        // frequencies are compared by their two-decimal text.
        const QList<MyEQConfigItem_c> bands{band(31, -3.25), band(62.5, 20), band(250, 0), band(1000, -20),
                                            band(4000.125, 7.5)};
        const QString text = MyEQConfigItem_c::exportText(bands);
        QList<MyEQConfigItem_c> back;
        // The return value is the number of bands imported, which equals the list size here
        // because no frequency occurs twice.
        QCOMPARE(MyEQConfigItem_c::importText(text, back), int(bands.size()));
        QCOMPARE(back.size(), bands.size());
        for (qsizetype i = 0; i < bands.size(); ++i) {
            QCOMPARE(MyEQConfigItem_c::fixed2(back[i].centerFrequency), MyEQConfigItem_c::fixed2(bands[i].centerFrequency));
            QCOMPARE(back[i].gain, bands[i].gain);
        }
        QCOMPARE(MyEQConfigItem_c::exportText(back), text);
        // Into the default preset: the bands of equal frequency take the imported gains.
        QList<MyEQConfigItem_c> merged = MyEQConfigPage_c::defaultPage().list;
        MyEQConfigItem_c::importText(text, merged);
        // 31, 250 and 1000 are already among the seven default bands; 62.5 and the rounded
        // 4000.125 are new, and 7 + 2 = 9.
        QCOMPARE(merged.size(), 9);
        QCOMPARE(merged[0], band(31, -3.25));
    }

    // The band list of row 1130006: a bad element is skipped, not the whole list.
    void bandListText()
    {
        const QList<MyEQConfigItem_c> bands{band(60, 3), band(1000, -2.5)};
        QCOMPARE(MyEQConfigItem_c::listFromJsonText(MyEQConfigItem_c::listToJsonText(bands)), bands);
        QStringList errors;
        // "x" is no object and is skipped with one error. The elements around it are good although
        // each lacks a key: the missing gain and the missing frequency both become 0.
        const auto read = MyEQConfigItem_c::listFromJsonText(QStringLiteral("[{\"centerFrequency\":60.0},\"x\",{\"gain\":2.0}]"), &errors);
        QCOMPARE(read, std::optional<QList<MyEQConfigItem_c>>({band(60, 0), band(0, 2)}));
        QCOMPARE(errors.size(), 1);
        // No list at all differs from an empty one: an object or broken JSON gives nullopt. The
        // error list is optional and left out here.
        QCOMPARE(MyEQConfigItem_c::listFromJsonText(QStringLiteral("{}")), std::nullopt);
        QCOMPARE(MyEQConfigItem_c::listFromJsonText(QStringLiteral("[1,")), std::nullopt);
    }
};

// These tests need no window either, so a core application is enough.
QTEST_GUILESS_MAIN(TestEQConfig)
#include "tst_eqconfig.moc"
