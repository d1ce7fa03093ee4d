#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>

// One frame of an animation: the whole picture (every frame the same size) and how long it shows.
struct MyGifFrame_c {
    QImage image;
    int delayMs = 100;
};

// Encodes an animated GIF with giflib: each frame gets its own palette (GifQuantizeBuffer, 255
// colours), pixels under half opacity become the palette's transparent entry, delays are kept in
// hundredths of a second, and the loop count is written as the NETSCAPE2.0 extension.
class MyGifWriter_c {
public:
    // loopCount as QImageReader gives it: -1 forever, 0 play once, n repeat n times.
    static std::optional<QByteArray> encode(const QList<MyGifFrame_c> &frames, int loopCount);
};
