#pragma once

#include "LyricEntity.h"
#include "MyLogger.h"

#include <QString>

#include <optional>

// The lyric inside an audio file. Static, touching no store: it runs on a background worker,
// which receives the path and sends the text back.
//
// A path ending in ".flac" (lower case) is read as FLAC: the metadata blocks (after an ID3v2 tag
// put in front, if any) are walked in order, and in every Vorbis-comment block the comments are
// searched for the first that starts with "LYRICS=" (case-sensitive); the rest of it is the
// lyric. The blocks are read, the audio is not. Every other file, also "b.FLAC", is opened by
// TagLib, which reads the ID3v2 tag of the formats that carry one (MP3, WAV, AIFF, FLAC, TTA),
// not the whole file: the first "USLT" frame with a text is the lyric.
//
// A missing or unreadable file, a broken block or a tag without a lyric gives nothing; a
// failure is logged ("LyricStore", "读取内嵌歌词失败") and never thrown.
class MyLyricTags_c {
public:
    // The lyric's text as the file holds it.
    static std::optional<QString> readLyricText(const QString &path);
    // That text read as LRC (MyLyric_c::parseLrcStr).
    static std::optional<LyricSrcEntity_c> load_lyric_builtIn(const QString &path);
};
