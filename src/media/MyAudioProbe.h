#pragma once

#include <QString>

#include <optional>

// Whether a file holds sound the player can decode: FFmpeg (the decoders libmpv plays with)
// recognises its format by its contents, finds an audio stream and decodes its first frames. A random-bytes ".mp3", a text
// file named ".flac" or a picture fail; a real song passes after reading a few kilobytes.
//
// Safe on any thread; every call opens the file on its own.
class MyAudioProbe_c {
public:
    // Nothing when the file decodes as audio; otherwise why not, in plain words for the log.
    static std::optional<QString> probe(const QString &path);
};
