#pragma once

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

// Pictures made at test time: a mark of one colour in a corner of a plain picture, encoded, with
// an EXIF orientation spliced into a JPEG where asked.
namespace fixtures {

// w × h of `base` with a `mark`-coloured block of mw × mh at the stored top-left corner.
inline QImage marked(int w, int h, int mw, int mh, QColor base = Qt::blue, QColor mark = Qt::red,
                     QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(base);
    QPainter p(&image);
    p.fillRect(0, 0, mw, mh, mark);
    return image;
}

inline QByteArray encode(const QImage &image, const char *format, int quality = 100)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return out;
}

// A JPEG with an APP1 EXIF segment holding one tag: Orientation (0x0112) = `orientation`.
inline QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray tiff;
    tiff += QByteArray("MM\x00\x2A\x00\x00\x00\x08", 8);        // big-endian TIFF header, IFD at 8
    tiff += QByteArray("\x00\x01", 2);                           // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);   // Orientation, SHORT, count 1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray("\x00\x00", 2);
    tiff += QByteArray("\x00\x00\x00\x00", 4);                   // no next IFD
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1 += char(length >> 8);
    app1 += char(length & 0xff);
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);   // right after SOI
}

// Whether the pixel is near `colour` (JPEG blurs colours a little).
inline bool near(QRgb pixel, QColor colour, int tolerance = 60)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
           && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

} // namespace fixtures
