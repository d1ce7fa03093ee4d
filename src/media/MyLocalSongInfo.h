#pragma once

#include "MyLogger.h"
#include "SongEntity.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace TagLib {
class File;
class IOStream;
namespace ID3v2 {
class Tag;
}
}

// The tags of one audio file as the local library reads them.
struct MyLocalSongTags_c {
    QString title;
    QString artist;
    QString album;
    QByteArray cover;   // the first embedded picture with data; empty when none
};

// Reads local audio files into song records. Every function is static, touches no store and may
// run on a background worker (the worker receives texts and sends a record back).
//
// A file whose path ends in ".flac" (lower case) is read as FLAC: the Vorbis comment fields
// TITLE, ARTIST and ALBUM (any case; a later value of a field wins) and the first picture block
// with data. Every other file, also "b.FLAC", is opened by TagLib's reader of its own format and
// read for an ID3v2 tag where the format carries one (MP3, WAV, AIFF, FLAC, TTA): TIT2, TPE1, TALB
// and the first APIC frame with data; other formats give their own tag's title, artist and album.
// ID3 fields declared ISO-8859-1 are decoded by MyTagText_c.
class MyLocalSongInfo_c {
public:
    static const MyLogger &mylog();   // "PlaylistStore"

    // The placeholder sid of a read song; adding it to a list gives the copy its own id.
    static constexpr qint64 readSid = 1000000;
    static constexpr qint64 localSongType = 101;

    // Fills the tags of the file; a file TagLib cannot read leaves them empty. Fields read before
    // a failure stay filled.
    static void readTags(const QString &path, MyLocalSongTags_c &into);
    // The same from a file opened already; `path` chooses the reader as above.
    static void readTags(TagLib::IOStream &stream, const QString &path, MyLocalSongTags_c &into);
    // The ID3v2 tag of a file of the formats that carry one (MP3, WAV, AIFF, FLAC, TTA); none for
    // the others or when the file has none.
    static TagLib::ID3v2::Tag *id3v2Of(TagLib::File *file);

    // pathAndBase: the file's path and the cache base folder (two texts, so that the call can be
    // sent to a worker). Nothing when the file's status cannot be read. Otherwise the song: sid
    // 1000000, type 101, title (the file name without its extension when the tag has none),
    // artist and album from the tags, lasted_time = the file's status-change time in ms, one
    // Local audio source with the absolute path and the size; with a cover, the icon is the
    // LocalCacheId reference of the source's key and the picture is written as the file of that
    // key in the image cache below the base folder. A cover that cannot be written keeps the
    // icon set (the image can be extracted again). The write always completes before the call
    // returns; doAwaitWrite is kept for callers that pass it.
    static std::optional<SongEntity_c> loadLocalSongInfo(const QStringList &pathAndBase, bool doAwaitWrite = false);
};
