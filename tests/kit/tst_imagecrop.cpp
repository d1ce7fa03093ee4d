/*
 * Runs encoded pictures through MyImageCrop_c and decodes the bytes that come back, so that what
 * the result says about its format, size and frame count is checked against what QImageReader
 * finds in it. The main test is table-driven: a row holds a picture, an edit and the pixel where
 * the mark must end, and decode() turns the output back into images for the pixel checks. Two
 * smaller tests cover input that must give no result and the loop count of an animation. The
 * pictures are built in memory, and the tests share no state.
 */
#include "ImageFixtures.h"
#include "MyGifWriter.h"
#include "MyImageCrop.h"
#include "TestWait.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

// Cropping pictures made at test time: the size, format and frames that come back and where a
// marked corner lands.
class TestImageCrop : public QObject {
    Q_OBJECT

    struct Decoded {
        // Entry i of the frames and entry i of the delays belong together, because decode()
        // appends to both in one step.
        QList<QImage> frames;
        QList<int> delays;
        int loopCount = 0;
        QByteArray format;
    };
    static Decoded decode(const QByteArray &bytes)
    {
        Decoded out;
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Format and loop count are taken before the first read, while the buffer still stands at
        // its start.
        out.format = reader.format();
        out.loopCount = reader.loopCount();
        QImage frame;
        while (reader.read(&frame)) {
            out.frames << frame;
            out.delays << reader.nextImageDelay();
            // Ends the loop after the last frame instead of trying a read that would fail.
            if (!reader.canRead())
                break;
        }
        return out;
    }

    // A 2-frame animation 40 × 20: the first frame marked red at the top-left, the second green.
    static QByteArray twoFrameGif()
    {
        const QList<MyGifFrame_c> frames{{fixtures::marked(40, 20, 10, 10), 200},
                                         {fixtures::marked(40, 20, 10, 10, Qt::blue, Qt::green), 500}};
        // A failed encode becomes an empty array, which crop() catches with its check on the data
        // before it crops.
        return MyGifWriter_c::encode(frames, -1).value_or(QByteArray());
    }

private slots:
    void crop_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<MyCropEdit_c>("edit");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QPoint>("markAt");   // where the red mark's corner pixel lands

        // Stored 40 × 20 with the mark at the stored top-left; orientation 6 turns it a quarter
        // clockwise: upright 20 × 40 with the mark at the top-right.
        const QByteArray rotated = fixtures::withExifOrientation(
            fixtures::encode(fixtures::marked(40, 20, 10, 6), "jpg"), 6);
        QTest::addRow("JPEG, orientation 6, untouched: whole picture upright")
            << rotated << MyCropEdit_c{.needsCrop = false} << QByteArray("jpg") << QSize(20, 40) << 1 << QPoint(19, 0);
        // Shown at half size (10 × 20): the frame (5,0)–(10,5) is the full-size (10,0)–(20,10).
        QTest::addRow("JPEG, orientation 6, cropped from a half-size view")
            << rotated << MyCropEdit_c{.rect = QRectF(QPointF(5, 0), QPointF(10, 5)), .shownSize = QSizeF(10, 20)}
            << QByteArray("jpg") << QSize(10, 10) << 1 << QPoint(9, 0);
        // Without a shownSize the frame counts in pixels of the upright 20 × 40 picture. Cutting
        // it puts the mark's corner at (9,0), and the clockwise quarter turn moves that to (9,9);
        // a turn the other way would give (0,0).
        QTest::addRow("JPEG, orientation 6, cropped and turned a quarter")
            << rotated << MyCropEdit_c{.rect = QRectF(QPointF(10, 0), QPointF(20, 10)), .rotationDeg = 90}
            << QByteArray("jpg") << QSize(10, 10) << 1 << QPoint(9, 9);

        // The frame measures 19.8 × 10.7 and must give 19 × 10, so the size drops its fraction.
        // Rounding it would give 20 × 11, and cutting down the edges one by one 20 × 10.
        QTest::addRow("2-frame GIF, cropped: each frame the same way")
            << twoFrameGif() << MyCropEdit_c{.rect = QRectF(QPointF(0.9, 0.2), QPointF(20.7, 10.9))}
            << QByteArray("gif") << QSize(19, 10) << 2 << QPoint(0, 0);

        QImage translucent = fixtures::marked(30, 30, 10, 10, Qt::transparent, Qt::red, QImage::Format_ARGB32);
        QTest::addRow("PNG with alpha stays PNG")
            << fixtures::encode(translucent, "png") << MyCropEdit_c{.rect = QRectF(0, 0, 20, 20)}
            << QByteArray("png") << QSize(20, 20) << 1 << QPoint(0, 0);
        QTest::addRow("opaque PNG becomes JPEG")
            << fixtures::encode(fixtures::marked(30, 30, 10, 10), "png") << MyCropEdit_c{.rect = QRectF(5, 5, 20, 20)}
            << QByteArray("jpg") << QSize(20, 20) << 1 << QPoint(0, 0);
        // The frame spans x from -10 to 90 and y from -10 to 15; what lies on the 30 × 30 picture
        // is 30 wide and 15 high.
        QTest::addRow("a frame past the edges is cut to the picture")
            << fixtures::encode(fixtures::marked(30, 30, 10, 10), "png") << MyCropEdit_c{.rect = QRectF(-10, -10, 100, 25)}
            << QByteArray("jpg") << QSize(30, 15) << 1 << QPoint(0, 0);
    }
    void crop()
    {
        QFETCH(QByteArray, data);
        QFETCH(MyCropEdit_c, edit);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(int, frames);
        QFETCH(QPoint, markAt);
        QVERIFY(!data.isEmpty());
        const std::optional<MyCropResult_c> result = waitOrThrow(MyImageCrop_c::crop(data, edit));
        QVERIFY(result);
        QCOMPARE(result->format, format);
        QCOMPARE(result->size, size);
        QCOMPARE(result->frames, frames);

        const Decoded decoded = decode(result->bytes);
        // The crop names the format "jpg", while QImageReader reports the same data as "jpeg".
        QCOMPARE(decoded.format, format == "jpg" ? QByteArray("jpeg") : format);
        // Compared before constFirst(), which needs a non-empty list; a failed QCOMPARE leaves the
        // function.
        QCOMPARE(decoded.frames.size(), frames);
        const QImage first = decoded.frames.constFirst();
        QCOMPARE(first.size(), size);
        // Colours are compared loosely because JPEG does not keep them exactly.
        QVERIFY2(fixtures::near(first.pixel(markAt), Qt::red), qPrintable(QColor(first.pixel(markAt)).name()));
        // The opposite corner is not marked.
        const QPoint opposite(size.width() - 1 - markAt.x(), size.height() - 1 - markAt.y());
        // For a 20 × 40 result with the mark at (19,0) this is (0,39). A picture that came back
        // red all over would pass the check above but not this one.
        QVERIFY(!fixtures::near(first.pixel(opposite), Qt::red));
        if (format == "png")
            QCOMPARE(qAlpha(first.pixel(size.width() - 1, size.height() - 1)), 0);   // still transparent
        if (frames == 2) {
            QVERIFY(fixtures::near(decoded.frames.at(1).pixel(markAt), Qt::green));
            QCOMPARE(decoded.delays, (QList<int>{200, 500}));
            QCOMPARE(decoded.loopCount, -1);
        }
    }

    void nothingForBrokenPictures_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<MyCropEdit_c>("edit");
        const QByteArray png = fixtures::encode(fixtures::marked(64, 64, 10, 10), "png", 0);
        const QByteArray jpeg = fixtures::encode(fixtures::marked(64, 64, 10, 10), "jpg");
        QTest::addRow("empty") << QByteArray() << MyCropEdit_c{.needsCrop = false};
        QTest::addRow("not a picture") << QByteArray("plain text, no picture") << MyCropEdit_c{.needsCrop = false};
        QTest::addRow("truncated PNG") << png.left(png.size() / 2) << MyCropEdit_c{.needsCrop = false};
        QTest::addRow("JPEG cut inside its header") << jpeg.left(100) << MyCropEdit_c{.needsCrop = false};
        // Half a pixel of width holds no whole pixel, so there is nothing to return.
        QTest::addRow("an empty frame") << png << MyCropEdit_c{.rect = QRectF(10, 10, 0.5, 20)};
        // Shares no pixel with the 64 × 64 picture, unlike a frame that only reaches past the
        // edges and is cut to fit.
        QTest::addRow("a frame outside the picture") << png << MyCropEdit_c{.rect = QRectF(100, 100, 20, 20)};
    }
    void nothingForBrokenPictures()
    {
        QFETCH(QByteArray, data);
        QFETCH(MyCropEdit_c, edit);
        QVERIFY(!waitOrThrow(MyImageCrop_c::crop(data, edit)));
    }

    void loopCountsSurvive_data()
    {
        QTest::addColumn<int>("loops");
        QTest::addRow("forever") << -1;
        QTest::addRow("once") << 0;
        QTest::addRow("three times") << 3;
    }
    void loopCountsSurvive()
    {
        QFETCH(int, loops);
        // GIF stores delays in hundredths of a second, so 30 and 40 ms survive exactly, as 3 and
        // 4. Two different values also show a swap.
        const QList<MyGifFrame_c> frames{{fixtures::marked(8, 8, 2, 2), 30}, {fixtures::marked(8, 8, 4, 4), 40}};
        const std::optional<QByteArray> gif = MyGifWriter_c::encode(frames, loops);
        QVERIFY(gif);
        const auto cropped = MyImageCrop_c::cropNow(*gif, MyCropEdit_c{.needsCrop = false});
        QVERIFY(cropped);
        const Decoded decoded = decode(cropped->bytes);
        // QImageReader may also answer -1 on an error, so the delays below confirm that both
        // frames were read.
        QCOMPARE(decoded.loopCount, loops);
        QCOMPARE(decoded.delays, (QList<int>{30, 40}));
    }
};

// QImage and its readers work without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestImageCrop)
#include "tst_imagecrop.moc"
