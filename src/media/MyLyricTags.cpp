/*
 * Finds the lyric embedded in an audio file and, on request, parses it as LRC. readLyricText picks
 * one of two routes by the path's ending: FLAC metadata is walked by hand with QFile, other files
 * go through TagLib to their ID3v2 tag. Both routes return an empty optional for anything missing
 * or malformed, and exceptions are caught and logged in readLyricText, so load_lyric_builtIn
 * parses only when a text was found.
 */
#include "MyLyricTags.h"

#include "MyLocalSongInfo.h"
#include "MyLyric.h"
#include "MyStackTrace.h"
#include "MyTagFileStream.h"
#include "MyTagText.h"

#include <QFile>
#include <QFileInfo>

#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/unsynchronizedlyricsframe.h>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("LyricStore"));
    return logger;
}

// Reads through uchar because plain char may be signed, and a byte of 0x80 or more would then
// spread its sign over the higher bits. Bytes 07 01 00 00 give 263. The caller must make sure that
// four bytes are there.
quint32 le32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// The first "LYRICS=" comment of one Vorbis-comment block; nothing when it has none or is cut.
std::optional<QString> lyricOfComments(const QByteArray &block)
{
    const char *p = block.constData();
    const qsizetype n = block.size();
    qsizetype at = 0;
    const auto take32 = [&](quint32 &v) {
        if (n - at < 4)
            return false;
        v = le32(p + at);
        at += 4;
        return true;
    };
    quint32 vendor = 0, count = 0;
    // Lengths are compared with the bytes left, not added to the position first, so a huge value
    // cannot overflow; at never passes n.
    if (!take32(vendor) || vendor > quint64(n - at))
        return std::nullopt;
    at += qsizetype(vendor);
    if (!take32(count))
        return std::nullopt;
    static const QByteArray key = QByteArrayLiteral("LYRICS=");
    // The count needs no check of its own: each round consumes at least four bytes, so an inflated
    // count ends at the end of the block.
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        if (!take32(length) || length > quint64(n - at))
            return std::nullopt;
        const QByteArrayView comment(p + at, qsizetype(length));
        at += qsizetype(length);
        // "LYRICS=abc" gives "abc"; a bare "LYRICS=" gives an empty text, which still counts as
        // found.
        if (comment.startsWith(key))
            return QString::fromUtf8(comment.sliced(key.size()));
    }
    return std::nullopt;
}

// The FLAC reader: every metadata block header in turn, the comment blocks read whole.
std::optional<QString> flacLyric(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray head = file.read(10);
    qint64 at = 0;
    // An ID3v2 tag in front: its size is four 7-bit bytes, plus a footer when flagged.
    if (head.size() == 10 && head.startsWith("ID3")) {
        const auto *u = reinterpret_cast<const uchar *>(head.constData());
        // Size bytes 00 00 02 01 give 2 * 128 + 1 = 257, so the stream marker is expected at 267,
        // or at 277 with a footer.
        at = 10 + (qint64(u[6] & 0x7F) << 21 | qint64(u[7] & 0x7F) << 14 | qint64(u[8] & 0x7F) << 7 | qint64(u[9] & 0x7F));
        if (u[5] & 0x10)
            at += 10;
    }
    // The seek is needed without a tag too, as the ten bytes read above have moved the position.
    if (!file.seek(at) || file.read(4) != "fLaC")
        return std::nullopt;
    for (;;) {
        const QByteArray header = file.read(4);
        // A skip that went past the end of the file shows up here as a short read.
        if (header.size() != 4)
            return std::nullopt;
        const auto *u = reinterpret_cast<const uchar *>(header.constData());
        // The top bit marks the last block and the other seven hold the type: 0x84 is a final
        // comment block. The length is 24 bits, big-endian, unlike the little-endian numbers
        // inside the comments.
        const bool last = u[0] & 0x80;
        const int type = u[0] & 0x7F;
        const qint64 length = qint64(u[1]) << 16 | qint64(u[2]) << 8 | u[3];
        if (type == 4) {
            const QByteArray block = file.read(length);
            if (block.size() != length)
                return std::nullopt;
            if (std::optional<QString> lyric = lyricOfComments(block))
                return lyric;
        } else if (!file.seek(file.pos() + length)) {
            return std::nullopt;
        }
        // Audio follows the last block, and 127 is the type FLAC declares invalid, so the walk
        // stops at either.
        if (last || type == 127)
            return std::nullopt;
    }
}

// The first USLT frame with a text in the file's ID3v2 tag.
std::optional<QString> id3Lyric(const QString &path)
{
    std::optional<MyTagFileStream_c> stream = MyTagFileStream_c::open(QFile::encodeName(path));
    if (!stream || !stream->isRegularFile())
        return std::nullopt;
    MyTagText_c::installId3Handler();
    // Declared after the stream, so it is destroyed first; its file reads through that stream.
    TagLib::FileRef ref(&*stream, false);
    if (ref.isNull() || !ref.file()->isValid())
        return std::nullopt;
    const TagLib::ID3v2::Tag *tag = MyLocalSongInfo_c::id3v2Of(ref.file());
    if (!tag)
        return std::nullopt;
    const TagLib::ID3v2::FrameListMap &frames = tag->frameListMap();
    const auto uslt = frames.find("USLT");
    if (uslt == frames.end())
        return std::nullopt;
    for (TagLib::ID3v2::Frame *frame : uslt->second) {
        const auto *lyrics = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame *>(frame);
        if (lyrics && !lyrics->text().isEmpty())
            return QString::fromStdString(lyrics->text().to8Bit(true));
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> MyLyricTags_c::readLyricText(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    try {
        return path.endsWith(QLatin1String(".flac")) ? flacLyric(path) : id3Lyric(path);
    } catch (...) {
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("读取内嵌歌词失败"), QStringList{info.text, path}));
    }
    return std::nullopt;
}

std::optional<LyricSrcEntity_c> MyLyricTags_c::load_lyric_builtIn(const QString &path)
{
    const std::optional<QString> text = readLyricText(path);
    if (!text)
        return std::nullopt;
    return MyLyric_c::parseLrcStr(*text);
}
