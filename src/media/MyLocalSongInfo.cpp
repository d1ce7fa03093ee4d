#include "MyLocalSongInfo.h"

#include "MyGlobalUtil_c.h"
#include "MySrcFileOps_c.h"
#include "MyStackTrace.h"
#include "MyTagText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/xiphcomment.h>

namespace {

QString toQString(const TagLib::String &s)
{
    return QString::fromStdString(s.to8Bit(true));
}

QByteArray toBytes(const TagLib::ByteVector &v)
{
    return QByteArray(v.data(), qsizetype(v.size()));
}

void readFlac(const QString &path, MyLocalSongTags_c &tags)
{
    TagLib::FLAC::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid())
        return;
    if (file.hasXiphComment()) {
        // TagLib keys the fields in upper case and keeps every value in file order.
        const TagLib::Ogg::FieldListMap fields = file.xiphComment()->fieldListMap();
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

void readId3(const QString &path, MyLocalSongTags_c &tags)
{
    MyTagText_c::installId3Handler();
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid() || !file.hasID3v2Tag())
        return;
    const TagLib::ID3v2::FrameListMap &frames = file.ID3v2Tag()->frameListMap();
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
        const auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (picture && !picture->picture().isEmpty()) {
            tags.cover = toBytes(picture->picture());
            break;
        }
    }
}

} // namespace

const MyLogger &MyLocalSongInfo_c::mylog()
{
    static const MyLogger logger(QStringLiteral("PlaylistStore"));
    return logger;
}

void MyLocalSongInfo_c::readTags(const QString &path, MyLocalSongTags_c &into)
{
    if (path.endsWith(QLatin1String(".flac")))
        readFlac(path, into);
    else
        readId3(path, into);
}

std::optional<SongEntity_c> MyLocalSongInfo_c::loadLocalSongInfo(const QStringList &pathAndBase, bool doAwaitWrite)
{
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
        song.icon = MySrcFileOps_c::getAudioIconLocalCacheId(audio);
        MySrcFileOps_c::writeTemp(tags.cover, song.icon.src, cacheBasePath, doAwaitWrite);
    }
    return song;
}
