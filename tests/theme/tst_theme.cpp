/*
 * Checks the eight built-in themes by building them from a number from 0 to 7 and comparing
 * colours, style records and builder results with literal values. Even numbers are the light
 * themes and odd ones the night themes, and several tests lean on that order. The record helper
 * builds a new theme on every call, so the tests share no state and can run in any order. Qt Test
 * pairs a slot with the slot of the same name ending in _data, which fills a table that the test
 * then reads row by row.
 */
#include "MyTheme.h"
#include "MyThemeDecorations.h"

#include <QTest>

// The theme record and the eight built-in themes: colours, style records, builders.
class TestTheme : public QObject {
    Q_OBJECT

    static MyTheme_c record(int i) { return MyTheme_c::build(MyThemeIndex_e(i)).mytheme(); }

private slots:
    // Builds every theme and checks what holds for all of them: a single extension of the record
    // type, a brightness that agrees with the index, and the colours shared by all.
    void factoriesGiveOneRecordAndTheirSide()
    {
        // QCOMPARE returns from the slot on the first mismatch, so a failure for one index leaves
        // the later ones unchecked.
        for (int i = 0; i < MyThemeIndex_c::count; ++i) {
            const MyThemeData_c theme = MyTheme_c::build(MyThemeIndex_e(i));
            QCOMPARE(theme.extensions.size(), 1);
            QCOMPARE(theme.extensions.first().metaType(), QMetaType::fromType<MyTheme_c>());
            // The expected side comes from parity alone: 2 is light and 3 is night. Inserting one
            // theme into the enum would shift this, so themes have to be added in light and night
            // pairs.
            const bool night = i % 2 == 1;
            QCOMPARE(MyThemeIndex_c::isNight(MyThemeIndex_e(i)), night);
            QCOMPARE(theme.brightness, night ? MyThemeData_c::Brightness::Dark : MyThemeData_c::Brightness::Light);
            if (night)
                QCOMPARE(theme.cardColor, QColor(Qt::black));
            // Colours no factory sets.
            const MyTheme_c r = theme.mytheme();
            // The expected values here do not depend on the index, so a factory that starts to set
            // one of these colours fails the test for its theme.
            QCOMPARE(r->btnSelectContentColor, QColor(Qt::white));
            QCOMPARE(r->errorColor, myArgb(0xFFEBC2CE));
            QCOMPARE(r->primaryColor, myArgb(0xFF66CCFF));
            QCOMPARE(r->shimmerDecorationColor, myArgb(0x4D000000));
        }
        // tesseloLight keeps the initial theme's toolkit settings.
        const MyThemeData_c light = MyTheme_c::tesseloLight();
        QCOMPARE(light.scaffoldBackgroundColor, myArgb(0xFFF2F2F9));
        QVERIFY(light.appBar == MyThemeData_c::lightTheme().appBar);
        // Two calls: two records with the same colours.
        const MyTheme_c a = record(3), b = record(3);
        // isSameRecord tests identity and sameColors tests values. Both are needed: a cached
        // record would still pass the second check but not the first.
        QVERIFY(!a.isSameRecord(b));
        QVERIFY(a.sameColors(b));
    }

    // Each row names a theme number, a colour and the expected ARGB value. The colour travels as
    // an int, so it is cast here and cast back in the test.
    void colours_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("color");
        QTest::addColumn<quint32>("argb");
        using C = MyThemeColor_e;
        // The u suffix matters: Qt Test checks the type of each cell against its column, and a
        // literal such as 0x33BAE2F4 would be a plain int without it.
        QTest::addRow("tesseloLight background") << 0 << int(C::backgroundColor) << 0xFFF2F2F9u;
        // The opacity becomes the top byte: 0.6 * 255 = 153, which is 0x99. In the same way 0.7
        // gives 178.5, rounded up to 0xB3.
        QTest::addRow("tesseloNight appbar at 0.6") << 1 << int(C::appbarBackgroundColor) << 0x992F363Eu;
        QTest::addRow("tesseloNight disabled content black") << 1 << int(C::btnDisableContentColor) << 0xFF000000u;
        QTest::addRow("tesseloNight barrier black at 0.7") << 1 << int(C::dialogBarrierColor) << 0xB3000000u;
        QTest::addRow("NormalLight background white") << 2 << int(C::backgroundColor) << 0xFFFFFFFFu;
        QTest::addRow("NormalNight cross") << 3 << int(C::appbarBackgroundColorCross) << 0xFF1E272Fu;
        QTest::addRow("NormalNight wave 0.2") << 3 << int(C::iconWaveColor) << 0x33BAE2F4u;
        QTest::addRow("SimplicityLight image border") << 4 << int(C::imageBorderColor) << 0xFFF6F6FAu;
        QTest::addRow("SimplicityNight barrier 0.5") << 5 << int(C::dialogBarrierColor) << 0x80656D78u;
        QTest::addRow("GlassLight appbar") << 6 << int(C::appbarBackgroundColor) << 0x7FFFFFFFu;
        QTest::addRow("GlassNight appbar black 0.1") << 7 << int(C::appbarBackgroundColor) << 0x1A000000u;
        // The alpha is 0x7F here but 0x80 in the SimplicityNight barrier row. The comparison is
        // exact, so the two are not interchangeable.
        QTest::addRow("GlassNight barrier") << 7 << int(C::dialogBarrierColor) << 0x7F656D78u;
        QTest::addRow("GlassNight title") << 7 << int(C::textTitleColor) << 0xFFDDE8FCu;
    }
    void colours()
    {
        // QFETCH looks the column up by the variable's name, so names and types must match those
        // declared in the _data slot.
        QFETCH(int, theme);
        QFETCH(int, color);
        QFETCH(quint32, argb);
        // The expected colour is wrapped in an optional, so a colour the record lacks shows up as
        // a failed comparison and is never dereferenced.
        QCOMPARE(record(theme)->colorOf(MyThemeColor_e(color)), std::optional<QColor>(myArgb(argb)));
    }

    void styleRecords()
    {
        QVERIFY(record(0)->listLeadImg.showBorder);
        QCOMPARE(record(0)->listLeadImg.border->width, 7.0);
        QVERIFY(!record(1)->listLeadImg.showShadow && !record(1)->listLeadImg.boxShadow);
        QCOMPARE(record(6)->switchDecoration.boolBorderColor, QColor(Qt::transparent));
        // The argument scales the width: the result for 2 is 20. A default record gives 0, as
        // defaultRecord checks.
        QCOMPARE(record(6)->switchDecoration.borderWidthOf(2), 20.0);
        QCOMPARE(record(7)->contentDecoration.blockBackgroundColor, myArgb(0xB2181B1F));
        QCOMPARE(record(1)->iconDecoration.color, myArgb(0xFF353B45));
        QVERIFY(!record(0)->progressStyle.shadowColor);
        QCOMPARE(record(5)->progressStyle.shadowColor, std::optional<QColor>(myArgb(0xFF282832)));
        // tesseloNight builds its own track with N2.
        QCOMPARE(record(1)->progressStyle.decoration(1)->boxShadow.first().spreadRadius, 1.5);
        QCOMPARE(record(3)->progressStyle.decoration(1)->color, std::optional<QColor>(myArgb(0xFF1E2832)));
        QCOMPARE(record(0)->toastStyle, MyToastStyle_e::Light);
        QCOMPARE(record(7)->toastStyle, MyToastStyle_e::Dark);
    }

    // A record made without a factory has a background but no builders, so callers must test a
    // builder before calling it. The icon decoration does have both of its builders.
    void defaultRecord()
    {
        const MyTheme_c r;
        QCOMPARE(r->backgroundColor, myArgb(0xFFF2F2F9));
        QVERIFY(!r->appbarBackgroundColorCross);
        QVERIFY(!r->btnDecoration && !r->inputDecoration && !r->listBoxItemDecoration && !r->gridBoxItemDecoration
                && !r->appbarShadow);
        QVERIFY(r->iconDecoration.circleDecoration && r->iconDecoration.rectDecoration);
        QCOMPARE(r->switchDecoration.borderWidthOf(1), 0.0);
    }

    void buttonRadius_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<double>("w");
        QTest::addColumn<bool>("circle");
        QTest::addColumn<double>("radius");
        for (int i = 0; i < MyThemeIndex_c::count; ++i) {
            // Numbers 6 and 7 are the Glass pair. Their wide button is a pill, with radius 64 / 2
            // = 32, while the other themes keep 16 at any width tested. A circle has radius 0
            // because its shape does the rounding.
            const bool glass = i >= 6;
            QTest::addRow("%d square", i) << i << 64.0 << false << 16.0;
            QTest::addRow("%d wide", i) << i << 200.0 << false << (glass ? 32.0 : 16.0);
            QTest::addRow("%d circle", i) << i << 64.0 << true << 0.0;
        }
    }
    void buttonRadius()
    {
        QFETCH(int, theme);
        QFETCH(double, w);
        QFETCH(bool, circle);
        QFETCH(double, radius);
        const auto shape = circle ? MyBoxShape_e::Circle : MyBoxShape_e::Rectangle;
        // The record is a temporary that is gone after this statement, so the decoration has to
        // stay valid without it.
        const auto d = record(theme)->btnDecoration(64, w, shape, false, 1);
        QCOMPARE(d->radius, radius);
        QCOMPARE(d->shape, shape);
        QCOMPARE(record(theme)->btnSelectDecoration(64, w, shape, false, 1)->radius, radius);
    }

    void builders()
    {
        // Tesselo image shadows: b and c for a zero size and for 400.
        const auto zero = record(0)->imageShadowBuilder(0, 1);
        QCOMPARE(zero[0].blurRadius, 10.0);
        QCOMPARE(zero[0].spreadRadius, 1.5);
        const auto big = record(0)->imageShadowBuilder(400, 1);
        // Size 400 gives b = 400 / 40 = 10 and c = 10 / 4 = 2.5, so the first blur is 10 * 2.5 =
        // 25. The second shadow's spread equals b.
        QCOMPARE(big[0].blurRadius, 25.0);
        QCOMPARE(big[1].spreadRadius, 10.0);
        // NormalLight's plain button is white exactly when it is a choice.
        QCOMPARE(record(2)->btnDecoration(64, 64, MyBoxShape_e::Rectangle, true, 1)->color, std::optional<QColor>(Qt::white));
        QCOMPARE(record(2)->btnDecoration(64, 64, MyBoxShape_e::Rectangle, false, 1)->color, std::optional<QColor>(myArgb(0xFFF7F8FC)));
        // Normal headers have no shadows; design units scale the others.
        QVERIFY(!record(2)->appbarShadow && !record(3)->appbarShadow);
        QCOMPARE(record(0)->appbarShadow(50, 2)[0].offset, QPointF(12, 8));
        // Inputs are pills.
        QCOMPARE(record(4)->inputDecoration(40, 1)->radius, 20.0);
        // Selected rows and cells take their radius; unselected ones draw nothing in any theme.
        for (int i = 0; i < MyThemeIndex_c::count; ++i) {
            QCOMPARE(record(i)->listBoxItemDecoration(true, 220, 1)->radius, 35.0);
            QCOMPARE(record(i)->gridBoxItemDecoration(true, 1)->radius, 70.0);
            QVERIFY(!record(i)->listBoxItemDecoration(true, 220, 1)->isEmpty());
            QVERIFY(record(i)->listBoxItemDecoration(false, 220, 1)->isEmpty());
            QVERIFY(record(i)->gridBoxItemDecoration(false, 1)->isEmpty());
        }
        QCOMPARE(record(0)->gridBoxItemDecoration(true, 1)->boxShadow[1].offset, QPointF(-3, -3));
        QCOMPARE(record(0)->backgroundGradient->colors.size(), 3);
        QVERIFY(!record(2)->backgroundGradient);
        QVERIFY(record(6)->iconCircelShadow && !record(0)->iconCircelShadow);
        // The favourites card paints its gradient, not its colour.
        const QVariantMap card = record(0)->favoryListStyle.decoration(1)->toVariant();
        QVERIFY(card.contains(QStringLiteral("gradient")) && !card.contains(QStringLiteral("color")));
    }

    // The first image shadow of every theme across sizes: zero and negative sizes take the
    // Tesselo themes' fallback of b = 1, c = 1; the others scale with the size.
    void imageShadows_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<double>("size");
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<double>("blur");
        QTest::addColumn<double>("spread");
        for (double s : {-40.0, 0.0, 120.0, 400.0}) {
            // The floor of 1 on c keeps the blur from shrinking for small images. For 120, b = 3
            // and b / 4 = 0.75, so c = 1, the blur is 10 and the spread 4.5.
            const double b = s > 0 ? s / 40 : 1, c = std::max(1.0, b / 4);
            QTest::addRow("tesseloLight %g", s) << 0 << s << 0x19000000u << QPointF(3, 3) << 10 * c << 1.5 * b;
            QTest::addRow("tesseloNight %g", s) << 1 << s << 0xFF19191Eu << QPointF(3, 3) << 10 * c << 1.5 * b;
            // Negative sizes have expected values only for the two Tesselo themes, so the
            // remaining rows are added for 0, 120 and 400 only.
            if (s < 0)
                continue;
            QTest::addRow("NormalLight %g", s) << 2 << s << 0xFFF2F2F9u << QPointF(0, 0) << 0.1 * s << 0.05 * s;
            QTest::addRow("NormalNight %g", s) << 3 << s << 0xFF2F363Eu << QPointF(0, 0) << s / 15 << s / 50;
            // Only the offset follows the size in this theme: 120 gives (6, 6), while blur and
            // spread stay at 20 and 3.
            QTest::addRow("SimplicityLight %g", s) << 4 << s << 0x26656D78u << QPointF(s / 20, s / 20) << 20.0 << 3.0;
            QTest::addRow("SimplicityNight %g", s) << 5 << s << 0xFF2F363Eu << QPointF(0, 0) << s / 20 << s / 50;
            QTest::addRow("GlassLight %g", s) << 6 << s << 0xFFF2F2F9u << QPointF(0, 0) << 0.2 * s << 0.1 * s;
            QTest::addRow("GlassNight %g", s) << 7 << s << 0xFF2F363Eu << QPointF(0, 0) << s / 20 << s / 50;
        }
    }
    void imageShadows()
    {
        QFETCH(int, theme);
        QFETCH(double, size);
        QFETCH(quint32, argb);
        QFETCH(QPointF, offset);
        QFETCH(double, blur);
        QFETCH(double, spread);
        const auto shadows = record(theme)->imageShadowBuilder(size, 1);
        QVERIFY(!shadows.isEmpty());
        QCOMPARE(shadows.first().color, myArgb(argb));
        QCOMPARE(shadows.first().offset, offset);
        // QCOMPARE compares doubles with a relative tolerance, so quotients such as 400 / 15 need
        // not match bit for bit. An expected 0 leaves no such room.
        QCOMPARE(shadows.first().blurRadius, blur);
        QCOMPARE(shadows.first().spreadRadius, spread);
    }

    void lerpAndCopyWith()
    {
        const MyTheme_c light = record(0), night = record(1);
        // A variant holding another type is not an error: lerp hands back the very same record,
        // even at 0.5.
        QVERIFY(light.lerp(QVariant::fromValue(QColor(Qt::red)), 0.5).isSameRecord(light));
        const MyTheme_c start = light.lerp(QVariant::fromValue(night), 0);
        const MyTheme_c end = light.lerp(QVariant::fromValue(night), 1);
        QCOMPARE(start->backgroundColor, light->backgroundColor);
        QCOMPARE(end->backgroundColor, night->backgroundColor);
        QCOMPARE(end->textMainColor, night->textMainColor);
        // Not interpolated: the title colour and the builders stay this record's.
        QCOMPARE(end->textTitleColor, light->textTitleColor);
        QCOMPARE(end->btnDecoration(64, 64, MyBoxShape_e::Rectangle, false, 1), light->btnDecoration(64, 64, MyBoxShape_e::Rectangle, false, 1));
        // A colour missing on one side fades in by opacity; missing on both stays missing.
        const MyTheme_c bare;
        const MyTheme_c half = bare.lerp(QVariant::fromValue(light), 0.5);
        // The default record lacks this colour, so only the light theme's side counts: an opaque
        // 255 * 0.5 = 127.5 rounds to 128.
        QCOMPARE(half->appbarBackgroundColorCross->alpha(), 128);
        QVERIFY(!bare.lerp(QVariant::fromValue(MyTheme_c()), 0.5)->appbarBackgroundColorCross);

        // With no patch the copy keeps all colours; with one, the patched colour changes and the
        // background stays.
        QVERIFY(light.copyWith().sameColors(light));
        const MyTheme_c red = light.copyWith(MyThemeColorPatch_c().set(MyThemeColor_e::textMainColor, Qt::red));
        QCOMPARE(red->textMainColor, QColor(Qt::red));
        QCOMPARE(red->backgroundColor, light->backgroundColor);
    }

    void indexCodes()
    {
        // Codes are not the theme numbers used above: GlassLight is number 6 but has code 7, and
        // GlassNight is 7 with code 8. Code 6 belongs to no theme, so fromCode returns an empty
        // optional for it.
        QCOMPARE(MyThemeIndex_c::toCode(MyThemeIndex_e::GlassLight), 7);
        QCOMPARE(MyThemeIndex_c::fromCode(8), std::optional(MyThemeIndex_e::GlassNight));
        QVERIFY(!MyThemeIndex_c::fromCode(6));
        QCOMPARE(MyThemeIndex_c::toText(MyThemeIndex_e::SimplicityNight), QStringLiteral("MyThemeIndex_e.SimplicityNight"));
        QVERIFY(MyThemeIndex_c::isNight(MyThemeIndex_e::SimplicityNight));
        QVERIFY(!MyThemeIndex_c::isNight(MyThemeIndex_e::GlassLight));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. That is enough
// as long as they handle only values such as colours and shadows and create no widgets or pixmaps.
QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
