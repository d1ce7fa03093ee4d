/*
 * Reads title, artist, album and cover from local audio files through TagLib and builds a song
 * record from them. loadLocalSongInfo checks the path, has readTags fill one tags struct, then
 * copies the values into the song. readTags opens a stream and hands it, by the path's ending, to
 * the FLAC reader or to the one for other formats. The Vorbis and ID3v2 readers set a field just
 * when the file has it, so a missing one keeps what the struct held. An exception ends the tag
 * reading but not the song, which is built from what was filled until then.
 */
#include "MyLocalSongInfo.h"

#include "MyGlobalUtil_c.h"
#include "MySrcFileOps_c.h"
#include "MyStackTrace.h"
#include "MyTagFileStream.h"
#include "MyTagText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/trueaudiofile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

namespace {

// to8Bit(true) asks TagLib for UTF-8, which fromStdString expects; its default, Latin-1, would
// lose other characters.
QString toQString(const TagLib::String &s)
{
    return QString::fromStdString(s.to8Bit(true));
}

// This QByteArray constructor copies the bytes, so the cover outlives the TagLib file that owns
// the vector.
QByteArray toBytes(const TagLib::ByteVector &v)
{
    return QByteArray(v.data(), qsizetype(v.size()));
}

void readFlac(TagLib::IOStream &stream, MyLocalSongTags_c &tags)
{
    // The false skips the audio properties, which the tags do not need. The file borrows the
    // stream, so the stream must outlive it.
    TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid())
        return;
    if (file.hasXiphComment()) {
        // TagLib keys the fields in upper case and keeps every value in file order.
        const TagLib::Ogg::FieldListMap fields = file.xiphComment()->fieldListMap();
        // Takes the last value: ARTIST=A followed by ARTIST=B gives B. An absent field leaves the
        // target as it was.
        const auto last = [&fields](const char *name, QString &into) {
            const auto it = fields.find(name);
            if (it != fields.end() && !it->second.isEmpty())
                into = toQString(it->second.back());
        };
        last("TITLE", tags.title);
        last("ARTIST", tags.artist);
        last("ALBUM", tags.album);
    }
    for (TagLib::FLAC::Picture *picture : file.pictureList()) {
        if (!picture->data().isEmpty()) {
            tags.cover = toBytes(picture->data());
            break;
        }
    }
}

void readId3Frames(const TagLib::ID3v2::Tag &tag, MyLocalSongTags_c &tags)
{
    const TagLib::ID3v2::FrameListMap &frames = tag.frameListMap();
    // Unlike the FLAC reader, this takes the first frame of an id, not the last.
    const auto text = [&frames](const char *id, QString &into) {
        const auto it = frames.find(id);
        if (it != frames.end() && !it->second.isEmpty())
            into = toQString(it->second.front()->toString());
    };
    text("TIT2", tags.title);
    text("TPE1", tags.artist);
    text("TALB", tags.album);
    const auto pictures = frames.find("APIC");
    if (pictures == frames.end())
        return;
    for (TagLib::ID3v2::Frame *frame : pictures->second) {
        // The cast gives null for a frame TagLib holds as another class; such frames are passed
        // over, as are pictures without data.
        const auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (picture && !picture->picture().isEmpty()) {
            tags.cover = toBytes(picture->picture());
            break;
        }
    }
}

// Must name the same formats as id3v2Of. A null from id3v2Of means either a format without ID3v2
// or a file without the tag, and this check tells them apart: an MP3 with just an ID3v1 tag yields
// no fields instead of falling through to the generic tag.
bool canCarryId3v2(TagLib::File *file)
{
    return dynamic_cast<TagLib::MPEG::File *>(file) || dynamic_cast<TagLib::RIFF::WAV::File *>(file)
           || dynamic_cast<TagLib::RIFF::AIFF::File *>(file) || dynamic_cast<TagLib::FLAC::File *>(file)
           || dynamic_cast<TagLib::TrueAudio::File *>(file);
}

// Every file that is not read as FLAC: opened by TagLib's reader of its own format (chosen by
// its extension), never by the MP3 reader for everything, which scans a whole WAV for frames.
// Formats that carry ID3v2 are read for it; the others (Ogg, MP4, APE …) give their own tag's
// title, artist and album.
void readOther(TagLib::IOStream &stream, MyLocalSongTags_c &tags)
{
    // Has to precede the FileRef, whose constructor already parses the tags.
    MyTagText_c::installId3Handler();
    TagLib::FileRef ref(&stream, false);
    if (ref.isNull() || !ref.file()->isValid())
        return;
    if (canCarryId3v2(ref.file())) {
        if (const TagLib::ID3v2::Tag *tag = MyLocalSongInfo_c::id3v2Of(ref.file()))
            readId3Frames(*tag, tags);
        return;
    }
    if (const TagLib::Tag *tag = ref.tag()) {
        tags.title = toQString(tag->title());
        tags.artist = toQString(tag->artist());
        tags.album = toQString(tag->album());
    }
}

} // namespace

const MyLogger &MyLocalSongInfo_c::mylog()
{
    static const MyLogger logger(QStringLiteral("PlaylistStore"));
    return logger;
}

// The has-checks matter because TagLib can hand out an empty tag object for a file that has none
// on disk. The tag belongs to the file and dies with it. A null file gives null, since every cast
// then fails.
TagLib::ID3v2::Tag *MyLocalSongInfo_c::id3v2Of(TagLib::File *file)
{
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
        return mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file))
        return wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(file))
        return aiff->hasID3v2Tag() ? aiff->tag() : nullptr;
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file))
        return flac->hasID3v2Tag() ? flac->ID3v2Tag() : nullptr;
    if (auto *tta = dynamic_cast<TagLib::TrueAudio::File *>(file))
        return tta->hasID3v2Tag() ? tta->ID3v2Tag() : nullptr;
    return nullptr;
}

void MyLocalSongInfo_c::readTags(const QString &path, MyLocalSongTags_c &into)
{
    // A file that cannot be opened is one TagLib cannot read: no tags.
    std::optional<MyTagFileStream_c> stream = MyTagFileStream_c::open(QFile::encodeName(path));
    if (stream)
        readTags(*stream, path, into);
}

void MyLocalSongInfo_c::readTags(TagLib::IOStream &stream, const QString &path, MyLocalSongTags_c &into)
{
    if (path.endsWith(QLatin1String(".flac")))
        readFlac(stream, into);
    else
        readOther(stream, into);
}

std::optional<SongEntity_c> MyLocalSongInfo_c::loadLocalSongInfo(const QStringList &pathAndBase, bool doAwaitWrite)
{
    // value() gives an empty string for a missing entry, so a short list ends at the check below
    // instead of reading out of range.
    const QString path = pathAndBase.value(0);
    const QString cacheBasePath = pathAndBase.value(1);
    const QFileInfo status(path);
    if (path.isEmpty() || !status.isFile())
        return std::nullopt;

    SongAudioSrc_c audio(status.absoluteFilePath());
    audio.info.type = MySrcType_e::Local;
    audio.info.size = status.size();

    MyLocalSongTags_c tags;
    try {
        readTags(audio.src, tags);
    } catch (...) {
        // The fields read before the failure stay; the title falls back to the file name.
        const MyErrorInfo info = myErrorInfo(std::current_exception());
        mylog().severe(MyLogItem(QStringLiteral("文件读取错误"), QStringList{info.text, audio.src}));
    }
    // Chosen after the catch, so the file name serves an untagged file and a failed read alike.
    const QString title = tags.title.isEmpty() ? getFileName(audio.src, true) : tags.title;

    SongEntity_c song{.sid = readSid, .name = title, .artist = tags.artist, .type = localSongType};
    song.info.name = title;
    song.info.artist = tags.artist;
    song.info.album = tags.album;
    song.info.listen_num = 0;
    song.info.created_time = 0;
    song.info.lasted_time = status.metadataChangeTime().toMSecsSinceEpoch();
    song.audio = {audio};
    if (!tags.cover.isEmpty()) {
        // The reference is made first because its src names the target of the write.
        song.icon = MySrcFileOps_c::getAudioIconLocalCacheId(audio);
        MySrcFileOps_c::writeTemp(tags.cover, song.icon.src, cacheBasePath, doAwaitWrite);
    }
    return song;
}
