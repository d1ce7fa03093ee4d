/*
 * Crops and rotates an encoded picture and encodes the outcome anew: a single frame as PNG or
 * JPEG, several as GIF. cropNow does the work in one synchronous pass, mapping the selection to
 * the upright picture's pixels, then decoding and editing frame by frame and encoding at the end.
 * crop runs that pass on a worker thread and awaits it. A picture that cannot be read, a selection
 * outside it or a failed encoding gives no result.
 */
#include "MyImageCrop.h"

#include "MyGifWriter.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>
#include <QtConcurrent>

#include <cmath>

namespace {

// Qt composes the 270-degree turn and the mirrored or flipped quarter turns from the Rotate90 bit,
// so this test covers every case that exchanges width and height; a half turn lacks the bit.
bool swapsSides(QImageIOHandler::Transformations t) { return t.testFlag(QImageIOHandler::TransformationRotate90); }

// One pixel below full opacity is enough, a stricter test than the half-opacity limit of the GIF
// writer.
bool hasTransparentPixels(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) < 255)
                return true;
    }
    return false;
}

// The rectangle of `frame` as a picture that shares its pixels (valid while `frame` lives): no
// copy of a large photo before it is encoded. Pictures of fewer than 8 bits a pixel are copied.
QImage cutView(const QImage &frame, const QRect &cut)
{
    // Below 8 bits a pixel may start inside a byte, which a pointer cannot address.
    if (frame.depth() < 8)
        return frame.copy(cut);
    // With 400 bytes a line and 4 bytes a pixel, a cut at x 10, y 2 starts at byte 2 * 400 + 10 *
    // 4 = 840.
    const uchar *first = frame.constBits() + qsizetype(cut.y()) * frame.bytesPerLine() + qsizetype(cut.x()) * (frame.depth() / 8);
    // The stride stays that of the whole frame, so each row steps over the pixels outside the cut.
    QImage view(first, cut.width(), cut.height(), frame.bytesPerLine(), frame.format());
    view.setColorTable(frame.colorTable());
    return view;
}

QImage editFrame(const QImage &frame, const QRect &cut, double rotationDeg)
{
    // An invalid cut means "no crop"; it and a cut equal to the frame keep the whole picture.
    QImage edited = cut.isValid() && cut != frame.rect() ? cutView(frame, cut) : frame;
    // Whole turns such as 720 leave 0 and skip the resampling. Other than for quarter turns the
    // picture grows to its bounding box, about 141 by 141 for a 100 by 100 square turned by 45
    // degrees, with transparent corners that make cropNow choose PNG.
    const double turns = std::fmod(rotationDeg, 360.0);
    if (turns != 0)
        edited = edited.transformed(QTransform().rotate(rotationDeg), Qt::SmoothTransformation);
    return edited;
}

std::optional<QByteArray> encodeOne(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return std::nullopt;
    return out;
}

} // namespace

QSize MyImageCrop_c::uprightSize(const QByteArray &data)
{
    // QBuffer wants a pointer to a non-const array; the copy shares the bytes as long as they are
    // only read.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader reports the sides as stored, before any orientation: 4000 by 3000 with a quarter
    // turn becomes 3000 by 4000 below.
    QSize size = reader.size();
    if (!size.isValid())
        return {};
    if (swapsSides(reader.transformation()))
        size.transpose();
    return size;
}

QRect MyImageCrop_c::fullSizeRect(const MyCropEdit_c &edit, const QSize &upright)
{
    double left = edit.rect.left();
    double top = edit.rect.top();
    double right = edit.rect.right();
    double bottom = edit.rect.bottom();
    // A 4000 by 3000 picture shown at 400 by 300 scales by 10, so a left edge of 10 becomes 100.
    // Without a shown size the rectangle is taken as picture pixels already.
    if (edit.shownSize.width() > 0 && edit.shownSize.height() > 0) {
        const double sx = upright.width() / edit.shownSize.width();
        const double sy = upright.height() / edit.shownSize.height();
        left *= sx;
        right *= sx;
        top *= sy;
        bottom *= sy;
    }
    // The width comes from the exact edges, not the truncated ones: 10.6 to 20.4 gives x 10 and
    // width 9.
    const QRect cut(int(std::trunc(left)), int(std::trunc(top)), int(std::trunc(right - left)),
                    int(std::trunc(bottom - top)));
    // Parts beyond the picture are cut off; a selection wholly outside becomes empty, which
    // cropNow rejects.
    return cut.intersected(QRect(QPoint(0, 0), upright));
}

std::optional<MyCropResult_c> MyImageCrop_c::cropNow(const QByteArray &data, const MyCropEdit_c &edit)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Set before the first read so that the frames come out upright, the orientation in which the
    // cut is computed.
    reader.setAutoTransform(true);
    QSize upright = reader.size();
    if (!upright.isValid())
        return std::nullopt;
    if (swapsSides(reader.transformation()))
        upright.transpose();

    // Stays invalid when no crop is wanted, which editFrame takes as the whole frame.
    QRect cut;
    if (edit.needsCrop) {
        cut = fullSizeRect(edit, upright);
        if (cut.isEmpty())
            return std::nullopt;
    }

    const int loopCount = reader.loopCount();
    // The decoded frames stay here while the edited ones (which may share their pixels) are encoded.
    QList<QImage> decoded;
    QList<MyGifFrame_c> frames;
    for (;;) {
        QImage frame;
        // A failed read ends the loop but keeps the frames decoded so far, so it is fatal only for
        // the first one.
        if (!reader.read(&frame))
            break;
        // The delay belongs to the frame just read.
        const int delay = reader.nextImageDelay();
        decoded << frame;
        // The edited frame may point into the decoded pixels. The list may move its QImage handles
        // as it grows, but the shared pixel data stays in place, and the const access avoids a
        // detaching copy. A delay of 0 or less becomes 100 ms.
        frames << MyGifFrame_c{editFrame(decoded.constLast(), cut, edit.rotationDeg), delay > 0 ? delay : 100};
        // A format without animation stops after its first picture, even if the file holds more.
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    if (frames.isEmpty())
        return std::nullopt;

    MyCropResult_c result;
    result.frames = int(frames.size());
    result.size = frames.constFirst().image.size();
    std::optional<QByteArray> bytes;
    // The number of decoded frames decides, not the input format: an animation with one frame
    // becomes a still picture.
    if (frames.size() == 1) {
        const QImage &image = frames.constFirst().image;
        // Checked after the edit, so corners opened by a rotation count; JPEG has no alpha channel
        // to hold them.
        result.format = hasTransparentPixels(image) ? QByteArrayLiteral("png") : QByteArrayLiteral("jpg");
        bytes = encodeOne(image, result.format.constData());
    } else {
        result.format = QByteArrayLiteral("gif");
        bytes = MyGifWriter_c::encode(frames, loopCount);
    }
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    result.bytes = std::move(*bytes);
    return result;
}

// Arguments are taken by value because the coroutine may outlive the caller's own objects while it
// is suspended.
QCoro::Task<std::optional<MyCropResult_c>> MyImageCrop_c::crop(QByteArray data, MyCropEdit_c edit)
{
    // The future is made before the co_await, its arguments passed by value: GCC 12 destroys a
    // lambda's moved capture twice inside a co_await expression.
    QFuture<std::optional<MyCropResult_c>> work = QtConcurrent::run(&MyImageCrop_c::cropNow, data, edit);
    co_return co_await work;
}
