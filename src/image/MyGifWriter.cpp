/*
 * Builds an animated GIF in memory from frames that each hold the whole picture. encode validates
 * the frames, opens a giflib encoder whose output callback appends to a byte array, then writes
 * the screen description, the loop extension and the frames, and closes the encoder; the calls
 * must keep this order because it is the order of the bytes. The helpers report the first failing
 * giflib call as false, which encode turns into an empty result.
 */
#include "MyGifWriter.h"

#include <gif_lib.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// UserData is the byte array given to EGifOpen. giflib compares the returned count with the length
// it asked for, and anything else is a write error.
int writeToBuffer(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// Closes the encoder on the early returns of encode; the error is dropped because the output is
// abandoned then anyway.
struct GifCloser {
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct MapDeleter {
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

// The last of 256 palette entries. The quantiser is limited to 255 colours, indices 0 to 254, so
// no real colour lands on this one.
constexpr int transparentIndex = 255;

bool putLoop(GifFileType *gif, int loopCount)
{
    if (loopCount == 0)
        return true;   // played once: no extension
    const int repeat = loopCount < 0 ? 0 : loopCount;   // 0 in the extension loops forever
    // A sub-block id, then the count as 16 bits with the low byte first: 300 is written as 44, 1.
    const std::array<GifByteType, 3> block{1, GifByteType(repeat & 0xff), GifByteType((repeat >> 8) & 0xff)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
           && EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK
           && EGifPutExtensionBlock(gif, int(block.size()), block.data()) == GIF_OK
           && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool putFrame(GifFileType *gif, const MyGifFrame_c &frame)
{
    // This format gives 32-bit pixels with colours not multiplied by alpha, so the lines can be
    // read as QRgb and the palette gets the true colours.
    const QImage image = frame.image.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const size_t n = size_t(w) * size_t(h);
    std::vector<GifByteType> r(n), g(n), b(n), indices(n);
    bool transparent = false;
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            r[i] = GifByteType(qRed(line[x]));
            g[i] = GifByteType(qGreen(line[x]));
            b[i] = GifByteType(qBlue(line[x]));
            // Alpha 127 is transparent, 128 opaque. The loop after quantising must use the same
            // limit, or index 255 would appear in a frame that does not declare it.
            transparent = transparent || qAlpha(line[x]) < 128;
        }
    }
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(256, nullptr));
    if (!map)
        return false;
    std::memset(map->Colors, 0, sizeof(GifColorType) * 256);
    // Passed in as the limit; giflib writes back how many colours it used.
    int colours = transparentIndex;
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colours, r.data(), g.data(), b.data(), indices.data(),
                          map->Colors)
        != GIF_OK)
        return false;
    // Has to follow the quantising, which assigns an index to every pixel, the transparent ones
    // included.
    if (transparent) {
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (qAlpha(line[x]) < 128)
                    indices[size_t(y) * size_t(w) + size_t(x)] = transparentIndex;
        }
    }

    GraphicsControlBlock gcb{};
    // Each frame is the whole picture: with transparent pixels the previous frame must not show
    // through, so the area is cleared before the next one.
    gcb.DisposalMode = transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    // Rounds to the nearest hundredth: 44 ms gives 4, 45 ms gives 5. A negative delay ends up as
    // 0.
    gcb.DelayTime = std::max(0, (frame.delayMs + 5) / 10);
    gcb.TransparentColor = transparent ? transparentIndex : NO_TRANSPARENT_COLOR;
    std::array<GifByteType, 4> ext{};
    EGifGCBToExtension(&gcb, ext.data());
    // A graphics control extension applies to the image that follows it, so it goes before the
    // descriptor.
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(ext.size()), ext.data()) != GIF_OK)
        return false;
    if (EGifPutImageDesc(gif, 0, 0, w, h, false, map.get()) != GIF_OK)
        return false;
    for (int y = 0; y < h; ++y)
        if (EGifPutLine(gif, indices.data() + size_t(y) * size_t(w), w) != GIF_OK)
            return false;
    return true;
}

} // namespace

std::optional<QByteArray> MyGifWriter_c::encode(const QList<MyGifFrame_c> &frames, int loopCount)
{
    if (frames.isEmpty())
        return std::nullopt;
    // GIF stores the sides as 16-bit numbers, hence the limit of 65535.
    const QSize size = frames.constFirst().image.size();
    if (size.isEmpty() || size.width() > 65535 || size.height() > 65535)
        return std::nullopt;
    // putFrame places each frame at 0,0 with its own size, so a larger one would reach beyond the
    // screen set from the first.
    for (const MyGifFrame_c &frame : frames)
        if (frame.image.size() != size)
            return std::nullopt;

    // Declared before the encoder, so it is destroyed after it: closing the encoder still appends
    // here.
    QByteArray out;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&out, writeToBuffer, &error));
    if (!gif)
        return std::nullopt;
    // Selects GIF89a, the version that defines the extensions used below.
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), size.width(), size.height(), 8, 0, nullptr) != GIF_OK)
        return std::nullopt;
    if (!putLoop(gif.get(), loopCount))
        return std::nullopt;
    for (const MyGifFrame_c &frame : frames)
        if (!putFrame(gif.get(), frame))
            return std::nullopt;
    // Closing writes the trailer.
    GifFileType *raw = gif.release();
    // The handle is released first so that GifCloser cannot close it a second time. The result
    // counts here, since a failed close means an incomplete file.
    if (EGifCloseFile(raw, &error) != GIF_OK)
        return std::nullopt;
    return out;
}
