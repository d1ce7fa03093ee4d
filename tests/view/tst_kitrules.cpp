// The component kit's rules without a window: button widths and colours, the image frame,
// progress mappings, link schemes, animation levels, the drag reports on a test clock, the input
// state, the simple list controller and the tinted svg icons.
#include "MyDragThrottle.h"
#include "MyInputState.h"
#include "MyKit.h"
#include "MyKitRules.h"
#include "MyMarkdownHtml.h"
#include "MySimpleListController.h"
#include "MySvgProvider.h"
#include "SettingStore.h"

#include <QAbstractItemModelTester>
#include "LinkSink.h"
#include <QJSEngine>
#include <QSignalSpy>
#include <QSet>
#include <QTest>
#include <QtMath>

using namespace Qt::StringLiterals;
using namespace MyKitRules;

namespace {

// A clock the test advances by hand: scheduled callbacks run when their time comes.
struct TestClock {
    // Virtual time in milliseconds; only advance() moves it.
    int now = 0;
    // Pending callbacks, each with the absolute time at which it falls due, in the order they were
    // scheduled.
    QList<std::pair<int, std::function<void()>>> due;
    // The returned function holds a pointer to this clock, so the clock must outlive whatever it
    // is handed to. A delay counts from the time of the call: 200 ms asked for at 200 is due at
    // 400.
    MyDragThrottle::Scheduler scheduler()
    {
        return [this](int ms, std::function<void()> fn) { due.append({now + ms, std::move(fn)}); };
    }
    // Time jumps to its end value before any callback runs, and due callbacks run in list order,
    // not by due time. Going from 190 to 240 with an entry due at 200, the callback sees 240, and
    // a new 200 ms delay it asks for ends at 440, not 400. Steps that land exactly on the due
    // times avoid this shift.
    void advance(int ms)
    {
        now += ms;
        for (qsizetype i = 0; i < due.size();) {
            if (due[i].first <= now) {
                // The callback is moved out and its entry removed before the call, because it may
                // schedule again and so change or reallocate the list.
                auto fn = std::move(due[i].second);
                due.removeAt(i);
                fn();
                // The list may have changed during the call, so the scan starts over; this also
                // catches a new entry that is already due.
                i = 0;
            } else {
                ++i;
            }
        }
    }
};

} // namespace

// Each slot builds its own objects and the class has no members, so the tests do not depend on
// their order. A slot whose name ends in _data supplies the rows for the slot of the same name
// without that ending.
class TestKitRules : public QObject {
    Q_OBJECT

private slots:
    // With a size of 128 each character adds 64. A raised icon takes the full 128, a flat one
    // takes 64 plus the 20 passed as last argument, so two characters give 256 raised and 212
    // flat. Without an icon only the characters count: 4 * 64 = 256.
    void btnWidth_data()
    {
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("width");
        QTest::addRow("icon, two characters, raised") << true << true << u"确定"_s << 128.0 + 2 * 64;
        QTest::addRow("icon, two characters, flat") << false << true << u"确定"_s << 64.0 + 20 + 2 * 64;
        QTest::addRow("icon only, raised") << true << true << QString() << 128.0;
        QTest::addRow("icon only, flat") << false << true << QString() << 84.0;
        QTest::addRow("label only") << true << false << u"使用帮助"_s << 4.0 * 64;
    }
    void btnWidth()
    {
        QFETCH(bool, shadow);
        QFETCH(bool, icon);
        QFETCH(QString, label);
        QFETCH(double, width);
        QCOMPARE(MyKit().btnWidth(128, shadow, icon, label, 20), width);
    }

    // The expected column holds a key of the colour table in btnColour(). The fourth row is
    // selected and raised but has no tap, which shows that the disabled colour wins over the
    // selected one.
    void btnColour_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<bool>("hasTap");
        QTest::addColumn<bool>("withCustom");
        QTest::addColumn<QString>("expected");
        QTest::addRow("raised") << false << true << true << false << u"content"_s;
        QTest::addRow("selected") << true << true << true << false << u"select"_s;
        QTest::addRow("flat") << false << false << true << false << u"simple"_s;
        QTest::addRow("no tap looks disabled") << true << true << false << false << u"disable"_s;
        QTest::addRow("custom raised") << false << true << true << true << u"custom content"_s;
        QTest::addRow("custom set without a flat colour") << false << false << true << true << u"simple"_s;
        QTest::addRow("custom disabled") << false << true << false << true << u"custom disable"_s;
    }
    void btnColour()
    {
        QFETCH(bool, selected);
        QFETCH(bool, shadow);
        QFETCH(bool, hasTap);
        QFETCH(bool, withCustom);
        QFETCH(QString, expected);
        // Every entry is a different colour, with theme colours in the red channel and custom ones
        // in the green, so a wrong choice cannot pass as the right one.
        const QHash<QString, QColor> named{{u"content"_s, QColor(1, 0, 0)},        {u"select"_s, QColor(2, 0, 0)},
                                           {u"simple"_s, QColor(3, 0, 0)},         {u"disable"_s, QColor(4, 0, 0)},
                                           {u"custom content"_s, QColor(0, 1, 0)}, {u"custom disable"_s, QColor(0, 4, 0)}};
        const BtnColors theme{named[u"content"_s], named[u"select"_s], named[u"simple"_s], named[u"disable"_s]};
        // The custom set leaves its selected and flat colours empty, so the flat row with a custom
        // set has to fall back to the theme's colour.
        const BtnColors custom = withCustom ? BtnColors{named[u"custom content"_s], {}, {}, named[u"custom disable"_s]} : BtnColors{};
        // A key missing from the table yields an invalid colour, so a misspelt expectation does
        // not match a real one.
        QCOMPARE(btnContentColor(selected, shadow, hasTap, theme, custom), named[expected]);
    }

    // The same rule through QML's door: colour sets read by property name, missing ones skipped.
    void btnColourFromObjects()
    {
        QJSEngine js;
        const QJSValue theme = js.evaluate(u"({btnContentColor: '#010000', btnSelectContentColor: '#020000',"
                                           " btnSimpleContentColor: '#030000', btnDisableContentColor: '#040000'})"_s);
        // This set covers two cases: a flat colour that is given, and a raised colour that is
        // present but null and so must count as missing.
        const QJSValue custom = js.evaluate(u"({btnSimpleContentColor: '#000300', btnContentColor: null})"_s);
        MyKit kit;
        QCOMPARE(kit.btnContentColor(false, false, true, theme, custom), QColor(0, 3, 0));
        QCOMPARE(kit.btnContentColor(false, true, true, theme, custom), QColor(1, 0, 0));
        // A null in place of the whole custom set leaves the theme's colour in force.
        QCOMPARE(kit.btnContentColor(false, true, true, theme, QJSValue(QJSValue::NullValue)), QColor(1, 0, 0));
    }

    // The value -1 is only a marker for the test: imageFrame() then leaves the input field unset,
    // which is not the same as passing 0. The border rows show that padding and border width
    // depend on the picture's size, 5 and 7 without one against 20 and 24 at 600.
    void imageFrame_data()
    {
        QTest::addColumn<bool>("circle");
        QTest::addColumn<double>("radius");      // -1: not given
        QTest::addColumn<bool>("border");
        QTest::addColumn<double>("size");        // -1: no sizes
        QTest::addColumn<bool>("plain");
        QTest::addColumn<double>("padding");
        QTest::addColumn<double>("outRadius");
        QTest::addColumn<double>("borderWidth");
        QTest::addRow("nothing asked") << false << -1.0 << false << 100.0 << true << 0.0 << 0.0 << 0.0;
        QTest::addRow("circle never gets a radius") << true << 30.0 << false << 100.0 << false << 0.0 << 0.0 << 0.0;
        QTest::addRow("radius alone") << false << 12.0 << false << 100.0 << false << 0.0 << 12.0 << 0.0;
        QTest::addRow("border without sizes") << false << -1.0 << true << -1.0 << false << 5.0 << 0.0 << 7.0;
        QTest::addRow("border on a large picture") << false << -1.0 << true << 600.0 << false << 20.0 << 0.0 << 24.0;
    }
    void imageFrame()
    {
        QFETCH(bool, circle);
        QFETCH(double, radius);
        QFETCH(bool, border);
        QFETCH(double, size);
        QFETCH(bool, plain);
        QFETCH(double, padding);
        QFETCH(double, outRadius);
        QFETCH(double, borderWidth);
        ImageFrameIn in;
        in.circle = circle;
        if (radius >= 0)
            in.borderRadius = radius;
        in.showBorder = border;
        if (size >= 0)
            in.width = in.height = size;
        // The namespace must be written out here, since this slot has the same name and hides the
        // function that the using directive brings in.
        const ImageFrame f = MyKitRules::imageFrame(in);
        QCOMPARE(f.plain, plain);
        QCOMPARE(f.padding, padding);
        QCOMPARE(f.radius, outRadius);
        QCOMPARE(f.borderWidth, borderWidth);
    }

    // QCOMPARE's tolerance for doubles is relative, so the comparisons with 0.0 demand an exact
    // zero.
    void progressMappings()
    {
        QCOMPARE(clamp01(1.5), 1.0);
        QCOMPARE(clamp01(-0.2), 0.0);
        // NaN compares false with everything, so a clamp made of plain comparisons could let it
        // through; it has to come out as 0.
        QCOMPARE(clamp01(qQNaN()), 0.0);
        QCOMPARE(fraction(10, 10, 200), 0.0);   // the very left edge
        QCOMPARE(fraction(500, 10, 200), 1.0);  // beyond the right edge
        QCOMPARE(fraction(5, 0, 0), 0.0);       // a track without width
        // A ring at 50 % is a half circle centred on the bottom point (π/2).
        QCOMPARE(ringSweep(50), M_PI);
        // The start plus half the sweep is the middle of the arc. At 50 the sweep is π, so the arc
        // must start at 0 for its middle to lie at π/2.
        QCOMPARE(ringStart(ringSweep(50)) + ringSweep(50) / 2, M_PI / 2);
        QCOMPARE(ringSweep(100), 2 * M_PI);
        // The equaliser band spans −20…+20 dB over the whole track.
        QCOMPARE(eqGain(0.5), 0.0);
        QCOMPARE(eqGain(0), -20.0);
        QCOMPARE(eqGain(1), 20.0);
        QCOMPARE(eqLength(-20), 0.0);
        // The inverse of eqGain(): 5 dB lies 25 above the lower end of a 40 dB span, and 25 / 40 =
        // 0.625.
        QCOMPARE(eqLength(5), 0.625);
        QCOMPARE(eqTagText(eqGain(0.5)), u"0.0 db"_s);
        // Rounded to one decimal this is a negative zero, which must be shown without its minus
        // sign.
        QCOMPARE(eqTagText(-0.04), u"0.0 db"_s);
        // 3.25 is exact in binary, so this is a true tie, and it must round up to 3.3 rather than
        // to the even 3.2.
        QCOMPARE(eqTagText(3.25), u"3.3 db"_s);
    }

    // Only web and mail addresses open. The upper-case HTTPS row shows that the scheme's case does
    // not matter, and the relative row that an address without a scheme is refused.
    void linkSchemes_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::addRow("http") << u"http://tesselo.example/a"_s << true;
        QTest::addRow("https") << u"HTTPS://tesselo.example/log"_s << true;
        QTest::addRow("mailto") << u"mailto:dev@tesselo.example"_s << true;
        QTest::addRow("file") << u"file:///etc/passwd"_s << false;
        QTest::addRow("program handler") << u"steam://run/1"_s << false;
        QTest::addRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::addRow("no address") << QString() << false;
        QTest::addRow("relative") << u"/notes.html"_s << false;
    }
    void linkSchemes()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // The sink is also given the schemes that must be refused, so a link wrongly let through
        // is counted in sink.opened instead of going unnoticed.
        LinkSink sink({u"http"_s, u"https"_s, u"mailto"_s, u"file"_s, u"steam"_s, u"javascript"_s});
        MyKit kit;
        QCOMPARE(kit.openLink(link), opens);
        // Checks the effect as well as the return value: a refused link must open nothing, an
        // accepted one exactly one address.
        QCOMPARE(sink.opened.size(), opens ? 1 : 0);
    }

    // The sign of the difference decides: zero or more animates, less does not. Undefined lies 11
    // below Disable, so it fails even that gate, while a level equal to the gate passes.
    void animationLevels_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("required");
        QTest::addColumn<int>("difference");
        QTest::addColumn<bool>("animates");
        QTest::addRow("Height vs Disable") << int(MyKit::Height) << int(MyKit::Disable) << 30 << true;
        QTest::addRow("Medium user, default gate") << int(MyKit::Medium) << int(MyKit::Medium) << 0 << true;
        QTest::addRow("Medium user, Height gate") << int(MyKit::Medium) << int(MyKit::Height) << -10 << false;
        QTest::addRow("Undefined user, Disable gate") << int(MyKit::Undefined) << int(MyKit::Disable) << -11 << false;
        QTest::addRow("Low user, Low gate") << int(MyKit::Low) << int(MyKit::Low) << 0 << true;
    }
    void animationLevels()
    {
        QFETCH(int, user);
        QFETCH(int, required);
        QFETCH(int, difference);
        QFETCH(bool, animates);
        // The result is dereferenced unchecked, so the rows may only use codes that fromCode()
        // knows.
        const auto level = [](int code) { return *MyAnimatedLevel_c::fromCode(code); };
        QCOMPARE(MyAnimatedLevel_c::compareTo(level(user), level(required)), difference);
        // The QML-facing call takes plain codes and must give the same number as the typed
        // comparison above.
        QCOMPARE(MyKit().compareTo(user, required), difference);
        QCOMPARE(MyKit().compareTo(user, required) >= 0, animates);
    }

    void switchTextLabels()
    {
        // Values and texts are parallel lists matched by position. The value 2 stands at positions
        // 1 and 2, so the lookup has two candidates.
        const QVariantList values{1, 2, 2};
        const QStringList texts{u"一"_s, u"二"_s, u"二b"_s};
        QCOMPARE(switchTextLabel(values, texts, 1), u"一"_s);
        QCOMPARE(switchTextLabel(values, texts, 2), u"二b"_s);   // the later label of a repeated value
        // A value that is not in the list gives an empty label, not the nearest one.
        QCOMPARE(switchTextLabel(values, texts, 3), QString());
    }

    // Indexes past the palette wrap round: 6 must give the colour of 0 again, as 6 % 6 does with
    // the six entries 0 to 5.
    void listIconColours()
    {
        QCOMPARE(listIconColor(0), QColor::fromRgba(0xFF01C48B));
        QCOMPARE(listIconColor(5), QColor::fromRgba(0xFFFFE177));
        QCOMPARE(listIconColor(6), QColor::fromRgba(0xFF01C48B));
    }

    // A drag reports at most once per 200 ms, always its newest position, and the last one
    // within 200 ms of the last movement; a tap reports at once.
    void dragReportsOnATestClock()
    {
        // Declared before the throttle and so destroyed after it, because the scheduler handed
        // over below points back to this clock.
        TestClock clock;
        MyDragThrottle drag;
        // Must come before the first input, so that each delay in this test runs on
        // clock.advance() and not on real time.
        drag.setScheduler(clock.scheduler());
        QSignalSpy reports(&drag, &MyDragThrottle::report);
        drag.tapDown(0.1, 0.5);
        QCOMPARE(reports.size(), 1);
        // Taking the tap's report out of the spy leaves only the drag's reports to count below.
        // The third value is false for a tap and true for a drag.
        QCOMPARE(reports.takeFirst(), (QVariantList{0.1, 0.5, false}));
        for (int i = 1; i <= 10; ++i) {   // back and forth every 50 ms for 500 ms
            // Odd steps lie near 0.2 and even ones near 0.8, each at a different position, so a
            // report shows which step it came from.
            drag.dragTo(i % 2 ? 0.2 + i * 0.01 : 0.8 - i * 0.01, 0.5);
            clock.advance(50);
        }
        QCOMPARE(reports.size(), 2);   // at 200 and 400 ms
        // The clock reaches 200 after the fourth step, so the first report carries that step's
        // position, 0.8 - 0.04 = 0.76, and not the one that began the wait.
        QCOMPARE(reports.at(0).at(0).toDouble(), 0.8 - 4 * 0.01);
        QCOMPARE(reports.at(1).at(2).toBool(), true);
        // The clock stands at 500 and the tenth step, at 0.70, is still waiting to be reported.
        // Repeating its position must neither add a report nor cancel the waiting one.
        drag.dragTo(0.8 - 10 * 0.01, 0.5);   // the same position again: nothing new
        clock.advance(200);
        QCOMPARE(reports.size(), 3);   // the window opened at 400 ms ends with the newest position
        QCOMPARE(reports.at(2).at(0).toDouble(), 0.8 - 10 * 0.01);
        // A long silence shows that nothing keeps reporting once the last position is out.
        clock.advance(1000);
        QCOMPARE(reports.size(), 3);
    }

    void inputState()
    {
        // Declared before the input state, which is given its address, so it is destroyed after
        // it.
        MyTextHolder holder(u"abc"_s);
        MyInputState input;
        input.setHolder(&holder);
        input.setRegex(QRegularExpression(u"\\d+"_s));
        input.setCountMaxLimit(10);
        QSignalSpy changes(&input, &MyInputState::inputChanged);
        input.start();
        // The second start must do nothing; otherwise the initial text would be announced twice.
        input.start();
        QCOMPARE(changes.size(), 1);   // the initial text, once
        QCOMPARE(changes.first().first().toString(), u"abc"_s);
        // The pattern needs a digit and the initial text has none.
        QVERIFY(!input.formatOk());
        input.flushInput(u"room 42 and more text"_s);   // a match anywhere passes
        QVERIFY(input.formatOk());
        QCOMPARE(holder.text(), u"room 42 and more text"_s);
        // The text has 21 UTF-16 units, more than the limit of 10, and is still stored in full.
        QCOMPARE(input.counterText(), u"21/10"_s);   // the limit is not enforced
        input.flushInput(u"😀"_s);
        // This emoji lies outside the basic plane and takes a surrogate pair, so one visible
        // character counts as two.
        QCOMPARE(input.count(), 2);   // UTF-16 units
        // With both anchors the whole text must be digits, so a42 now fails although the earlier
        // pattern would have found 42 in it.
        input.setRegex(QRegularExpression(u"^\\d+$"_s));
        input.flushInput(u"a42"_s);
        QVERIFY(!input.formatOk());
        // A text the page puts into the holder is checked too, and is no typed change.
        const qsizetype typed = changes.size();
        holder.setText(u"12"_s);
        QVERIFY(input.formatOk());
        QCOMPARE(input.count(), 2);
        QCOMPARE(changes.size(), typed);
        // An empty pattern switches the check off, so a text without digits passes again.
        input.setRegex(QRegularExpression());
        input.flushInput(u"anything"_s);
        QVERIFY(input.formatOk());
    }

    void simpleListController()
    {
        QJSEngine js;
        MySimpleListController c;
        // Watches the model for the rest of the test and reports a failure when its signals and
        // its contents disagree.
        QAbstractItemModelTester tester(&c, QAbstractItemModelTester::FailureReportingMode::QtTest);
        js.globalObject().setProperty(u"calls"_s, 0);
        // Counts its own calls in a global of the script engine, where the test can read the
        // number back.
        c.setOnInitFun(js.evaluate(u"(function (ctl) { calls += 1 })"_s));
        c.attach();
        // Attaching again must not run the init function a second time.
        c.attach();
        QCOMPARE(js.globalObject().property(u"calls"_s).toInt(), 1);

        QJSValue rows = js.evaluate(u"[{title: 'a'}, {title: 'b'}]"_s);
        // Both spies start after attaching, so they count only what the list updates cause.
        QSignalSpy resets(&c, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&c, &QAbstractItemModel::dataChanged);
        c.update_list(rows);
        QCOMPARE(c.rowCount(), 2);
        QCOMPARE(resets.size(), 1);
        // Strict equality of two script arrays means the same object. The steps below rely on
        // this, since they change the array from outside and then only call update().
        QVERIFY(c.list().strictlyEquals(rows));   // the list itself, not a copy
        // A row changed in place: the rows are read again, no reset.
        rows.property(0).setProperty(u"title"_s, u"A"_s);
        // The array still has two rows, so one dataChanged is enough and views can keep their
        // items.
        c.update();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(c.data(c.index(0), MySimpleListController::ItemRole).value<QJSValue>().property(u"title"_s).toString(), u"A"_s);
        // A row added to the same array: the views rebuild.
        rows.property(u"push"_s).callWithInstance(rows, {js.evaluate(u"({title: 'c'})"_s)});
        c.update();
        // The length went from 2 to 3, which the controller has to notice by itself; the second
        // reset is the first one after update_list().
        QCOMPARE(c.rowCount(), 3);
        QCOMPARE(resets.size(), 2);
    }

    // Every painted pixel of a two-colour icon takes the tint; transparent pixels stay so.
    void svgTint()
    {
        const QColor tint = QColor::fromRgba(0xFFA3B4CE);
        // The last two arguments are the tint and the dimming colour; an empty value leaves that
        // step out.
        const QImage image = MySvgProvider::render(u"svg/circle_line.svg"_s, QSize(96, 96), tint, {});
        QCOMPARE(image.size(), QSize(96, 96));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);          // outside the ring
        QCOMPARE(image.pixelColor(48, 48).alpha(), 0);        // inside the ring
        // This point lies 30 pixels above the centre. Exact equality also demands full opacity
        // there, so the stroke must cover the whole pixel.
        QCOMPARE(image.pixelColor(48, 48 - 30), tint);        // on the ring
        // A two-colour picture (blue disc, white arrow) keeps both without a tint …
        const QImage picture = MySvgProvider::render(u"svg/img/reset.svg"_s, QSize(48, 48), {}, {});
        // Collects only fully opaque pixels, because the smoothed edges hold partly transparent
        // mixtures that match neither colour.
        QSet<QRgb> opaque;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) == 255)
                    opaque << picture.pixel(x, y);
        QVERIFY(opaque.contains(0xFF66CCFF));
        QVERIFY(opaque.contains(0xFFFFFFFF));
        // … and every opaque pixel of both colours takes the tint.
        const QImage tinted = MySvgProvider::render(u"svg/img/reset.svg"_s, QSize(48, 48), Qt::black, {});
        // Partly transparent edge pixels are skipped here too, as the comparison is with opaque
        // black and their alpha differs.
        for (int y = 0; y < tinted.height(); ++y)
            for (int x = 0; x < tinted.width(); ++x)
                if (qAlpha(tinted.pixel(x, y)) == 255)
                    QCOMPARE(tinted.pixel(x, y), 0xFF000000u);
        const QImage dimmed = MySvgProvider::render(u"svg/img/reset.svg"_s, QSize(48, 48), {}, QColor(0, 0, 0, 128));
        QCOMPARE(dimmed.pixelColor(0, 0).alpha(), 0);         // dimming only over painted pixels
        // Black at alpha 128 leaves about half of the disc's blue: 255 * 127 / 255 = 127, which is
        // below the bound of 140, while an undimmed disc would stay at 255.
        QVERIFY(dimmed.pixelColor(8, 24).blue() < 140);
        // An icon that does not exist gives a null image, which a caller can tell from an icon
        // that is merely transparent.
        QVERIFY(MySvgProvider::render(u"svg/no-such-icon.svg"_s, QSize(48, 48), tint, {}).isNull());
    }

    void markdownStyles()
    {
        // The five colours are passed by position and all differ, so the checks below can tell
        // which one ended up where. The third must appear as the link's colour and the fourth as
        // the background of the code.
        MyMarkdownStyle_c style{QColor(u"#111111"_s), QColor(u"#222222"_s), QColor(u"#3366cc"_s), QColor(u"#eeeeee"_s),
                                QColor(u"#dddddd"_s)};
        const QString html = myMarkdownToHtml(u"# Title\n\ntext with [a link](https://x.example) and `code`\n"_s, style);
        // One heading and one paragraph are enough to bring out both font sizes. These checks look
        // for single pieces of the result, so the order of the markup around them is left free.
        QVERIFY(html.contains(u"font-size:56px"_s));
        QVERIFY(html.contains(u"font-size:42px"_s));
        QVERIFY(html.contains(u"color:#3366cc"_s));
        QVERIFY(html.contains(u"background-color:#eeeeee"_s));
        QVERIFY(html.contains(u"href=\"https://x.example\""_s));
    }
};

QTEST_MAIN(TestKitRules)
#include "tst_kitrules.moc"
