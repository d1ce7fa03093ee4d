/*
 * Checks that the theme records keep their meaning through JSON text, and that a palette is drawn
 * from raw cover pixels. Most tests build a record, write it with its text method, read that text
 * back and compare; the rest feed hand-written text that is partly or wholly wrong. The record
 * types react differently to bad input: custom colours hand back no record, while lyric styles,
 * margins and pictures hand back a default or empty one. Where a failed read must be logged, a log
 * capture stands before the read. The tests share no state, so their order is free.
 */
#include "../database/DbTestSupport.h"
#include "MyCoverPalette.h"
#include "MyLyricStyle.h"
#include "MyThemeCustom.h"
#include "MyThemeSettings.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>

// The theme store's records and their texts: custom colours, lyric styles, margins, background
// pictures, and the cover palette.
class TestThemeRecords : public QObject {
    Q_OBJECT

private slots:
    void customColours()
    {
        // Alpha zero is a real colour here, not "unset": 0x00123456 has to come back as
        // "#00123456", while untouched keys are written as null.
        MyThemeCustom_c set;
        set.set(MyThemeCustom_c::textMainColor, 0x00123456u).set(MyThemeCustom_c::switchBoolSelectItemColor, 0xFFFFFFFFu);
        const QString text = set.toString();
        // Every key, in the stored order (switch pairs reversed), colours as "#aarrggbb".
        QVERIFY(text.startsWith(QStringLiteral("{\"btnContentColor\":null,")));
        QVERIFY(text.indexOf(QStringLiteral("switchBoolSelectItemColor")) < text.indexOf(QStringLiteral("switchBoolBackgroundColor")));
        QVERIFY(text.contains(QStringLiteral("\"textMainColor\":\"#00123456\"")));
        // Reading yields an optional, so the expected set is wrapped too; a failed parse compares
        // unequal instead of being dereferenced.
        QCOMPARE(MyThemeCustom_c::fromJsonStr(text), std::optional(set));
        // Unknown keys are dropped; six digits are opaque; non-hex reads as none.
        const auto read = MyThemeCustom_c::fromJsonStr(QStringLiteral(R"({"x":1,"textCrossColor":"ffffff","tagBackgroundColor":"zz"})"));
        // QVERIFY leaves the function on failure, which protects the dereferences of read below.
        QVERIFY(read);
        // "ffffff" has neither the hash nor an alpha pair, and still reads as 0xFFFFFFFF.
        QCOMPARE(read->color(MyThemeCustom_c::textCrossColor), std::optional<MyArgb>(0xFFFFFFFFu));
        // A bad colour text costs its own key and nothing else: textCrossColor from the same
        // object was kept. Compare the number below, which fails everything.
        QVERIFY(!read->color(MyThemeCustom_c::tagBackgroundColor));
        QVERIFY(!read->toString().contains(QStringLiteral("\"x\"")));
        QVERIFY(read->toViewString().contains(QStringLiteral("\"textCrossColor\" : \"#ffffffff\",\n")));
        // A number fails the whole read, logged, with the error handed back.
        LogCapture log(MyLogLevel::Severe);
        // The caller passes this holder in to receive the parser's message; the returned optional
        // itself carries no reason.
        MyObj_c<QString> error;
        QVERIFY(!MyThemeCustom_c::fromJsonStr(QStringLiteral(R"({"textMainColor":5})"), &error));
        QVERIFY(error.value && !error.value->isEmpty());
        QVERIFY(log.contains(QStringLiteral("json 解析错误")));
    }

    void lyricStyles()
    {
        MyLyricScrollStyle_c scroll;
        scroll.fontColor = 0xFF66CCFFu;
        scroll.setFontSize(200);
        // The setter caps the size: 200 becomes 150. Reading from text does not go through that
        // cap, as the 200.0 case below shows.
        QCOMPARE(scroll.fontSize, 150.0);
        // Lyric styles store a colour as an unsigned decimal, not as "#aarrggbb": 0xFF66CCFF is
        // 4278190080 + 6737151 = 4284927231.
        QVERIFY(scroll.toString().contains(QStringLiteral("\"fontColor\":4284927231")));
        // Whole reals must be written with ".0". Written as 150, the size would be an integer, and
        // the reader discards a record that has an integer in a real's place.
        QVERIFY(scroll.toString().startsWith(QStringLiteral("{\"fontSize\":150.0,\"selectFontSize\":75.0,")));
        QCOMPARE(MyLyricScrollStyle_c::fromJsonStr(scroll.toString()), scroll);
        QCOMPARE(MyLyricDesktopStyle_c::fromJsonStr(MyLyricDesktopStyle_c().toString()), MyLyricDesktopStyle_c());
        QCOMPARE(MyLyricStatuBarStyle_c::fromJsonStr(MyLyricStatuBarStyle_c().toString()), MyLyricStatuBarStyle_c());
        QCOMPARE(MyLyricBarrageStyle_c::fromJsonStr(MyLyricBarrageStyle_c().toString()), MyLyricBarrageStyle_c());
        {
            // This capture has its own scope so that it sees just the two reads below: missing
            // keys take their defaults silently, without an error in the log.
            LogCapture log(MyLogLevel::Severe);
            QCOMPARE(MyLyricScrollStyle_c::fromJsonStr(QStringLiteral("{}")), MyLyricScrollStyle_c());
            QCOMPARE(MyLyricScrollStyle_c::fromJsonStr(QStringLiteral(R"({"fontSize":200.0})")).fontSize, 200.0);
            QVERIFY(log.lines().isEmpty());
        }
        // An integer where a real is expected discards the whole record.
        LogCapture log(MyLogLevel::Severe);
        // The valid "isBlod":true is lost along with the integer size, since the result equals a
        // fresh record.
        QCOMPARE(MyLyricScrollStyle_c::fromJsonStr(QStringLiteral(R"({"fontSize":60,"isBlod":true})")), MyLyricScrollStyle_c());
        QVERIFY(log.contains(QStringLiteral("json 解析错误")));
        QCOMPARE(MyLyricBarrageStyle_c::fromJsonStr(QStringLiteral("[1]")), MyLyricBarrageStyle_c());
        // Codes out of range read as the defaults of their keys.
        QCOMPARE(MyLyricScrollStyle_c::fromJsonStr(QStringLiteral(R"({"textAlign":4})")).textAlign, MyTextAlign_e::Center);
        // The same code 5 falls back to BlackShadow here and to LightShimmer in the barrage style,
        // so the fallback belongs to the record type and not to the enum.
        QCOMPARE(MyLyricDesktopStyle_c::fromJsonStr(QStringLiteral(R"({"textShadowStyle":5})")).textShadowStyle,
                 MyTextShadowStyle_e::BlackShadow);
        QCOMPARE(MyLyricBarrageStyle_c::fromJsonStr(QStringLiteral(R"({"textShadowStyle":5})")).textShadowStyle,
                 MyTextShadowStyle_e::LightShimmer);
    }

    // Each row gives a text and the left and top sides expected from it. A missing key costs that
    // side alone, but a value of the wrong type clears the whole record: "top":"1" also turns the
    // left side's 0.2 into 0.
    void margins_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addRow("reals") << R"({"top":0.05,"bottom":0.0,"left":0.1,"right":0.1})" << 0.1 << 0.05;
        // Whole numbers are numbers too: the sides keep 0.1.
        QTest::addRow("integers beside reals") << R"({"top":0,"bottom":0,"left":0.1,"right":0.1})" << 0.1 << 0.0;
        QTest::addRow("missing key") << R"({"left":0.2})" << 0.2 << 0.0;
        QTest::addRow("text value") << R"({"top":"1","left":0.2})" << 0.0 << 0.0;
        QTest::addRow("not an object") << "[0.1]" << 0.0 << 0.0;
        QTest::addRow("not JSON") << "margins" << 0.0 << 0.0;
    }
    void margins()
    {
        QFETCH(QString, text);
        QFETCH(double, left);
        QFETCH(double, top);
        const MyPadding_c p = MyPadding_c::fromJsonStr(text);
        QCOMPARE(p.left, left);
        QCOMPARE(p.top, top);
        // Whatever was read, even the all-zero fallback, must survive being written and read
        // again.
        QCOMPARE(MyPadding_c::fromJsonStr(p.toString()), p);
    }

    void backgroundPictures()
    {
        MyThemeBackgroundImg_c record;
        record.img = MySrcImage_c(QStringLiteral("/home/u/a.png"));
        const QString text = record.toString();
        // An unset picture is written as null instead of being left out, and musicWarpImg is the
        // last key.
        QVERIFY(text.endsWith(QStringLiteral("\"musicWarpImg\":null}")));
        const MyThemeBackgroundImg_c back = MyThemeBackgroundImg_c::fromJsonStr(text);
        QCOMPARE(back.img->src, QStringLiteral("/home/u/a.png"));
        QVERIFY(!back.musicWarpImg);
        LogCapture log(MyLogLevel::Severe);
        QVERIFY(MyThemeBackgroundImg_c::fromJsonStr(QStringLiteral(R"({"img":3})")).isEmpty());
        // This message has no space after "json", unlike the one the colour and lyric records log,
        // so the two expected texts can't be merged.
        QVERIFY(log.contains(QStringLiteral("json解析错误")));
    }

    // A cover of four flat colours, written and read as PNG: the largest area is the dominant
    // colour, and the light and dark vibrant picks are the bright and the deep saturated colours.
    void coverPalette()
    {
        // A new QImage of this kind has undefined pixels. The four bands must therefore fill it
        // completely: 110 + 40 + 30 + 20 = 200 rows.
        QImage cover(200, 200, QImage::Format_RGB32);
        QPainter p(&cover);
        p.fillRect(0, 0, 200, 110, QColor(0x30, 0x60, 0xD0));     // deep blue, 55 %
        p.fillRect(0, 110, 200, 40, QColor(0xFF, 0xC8, 0x50));    // bright yellow
        p.fillRect(0, 150, 200, 30, QColor(0x80, 0x80, 0x80));    // grey
        p.fillRect(0, 180, 200, 20, QColor(0xA0, 0x10, 0x20));    // dark red
        // Painting has to be finished before the image is saved.
        p.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(cover.save(&buffer, "PNG"));
        // Four bytes per pixel make a row 800 bytes, already a multiple of four, so there is no
        // row padding and the data is exactly 200 * 200 * 4 = 160000 bytes.
        const QImage read = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGBA8888);
        // This QByteArray constructor copies the pixels, so the message does not depend on the
        // image's lifetime.
        const QVariantMap message{{QStringLiteral("data"), QByteArray(reinterpret_cast<const char *>(read.constBits()), read.sizeInBytes())},
                                  {QStringLiteral("width"), read.width()},
                                  {QStringLiteral("height"), read.height()}};
        const auto palette = MyCoverPalette_c::fromMessage(message);
        QVERIFY(palette);
        // Allows 8 steps per channel, so a red of 0x30 (48) matches 40 to 56. An empty optional is
        // no match, which lets a missing pick fail the check without a dereference.
        const auto near = [](const std::optional<QColor> &c, QColor want) {
            return c && std::abs(c->red() - want.red()) <= 8 && std::abs(c->green() - want.green()) <= 8
                && std::abs(c->blue() - want.blue()) <= 8;
        };
        QVERIFY(near(palette->dominant, QColor(0x30, 0x60, 0xD0)));
        QVERIFY(near(palette->lightVibrant, QColor(0xFF, 0xC8, 0x50)));
        // Both the red and the blue band are deep and saturated, so either is accepted as the dark
        // pick.
        QVERIFY(near(palette->darkVibrant, QColor(0xA0, 0x10, 0x20)) || near(palette->darkVibrant, QColor(0x30, 0x60, 0xD0)));
        // A 2 by 2 picture needs 16 bytes; with 3 the message must be refused, not read past its
        // end.
        QVERIFY(!MyCoverPalette_c::fromMessage({{QStringLiteral("data"), QByteArray(3, 0)}, {QStringLiteral("width"), 2},
                                                {QStringLiteral("height"), 2}}));
    }
};

QTEST_GUILESS_MAIN(TestThemeRecords)
#include "tst_themerecords.moc"
