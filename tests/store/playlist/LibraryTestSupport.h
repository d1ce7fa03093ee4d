#pragma once

// The local library over a real database in the test's temporary home, and a small generated
// tree of audio files: tagged MP3 and FLAC made by ffmpeg and tagged with TagLib, padded past
// the 512000-byte limit where a row needs it.
#include "DataBaseStore.h"
#include "DbTestSupport.h"
#include "GlobalStore.h"
#include "PlaylistLocalLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <fcntl.h>
#include <unistd.h>

namespace libtest {

inline QString home() { return QDir::homePath(); }
inline QString at(const QString &relative) { return home() + u'/' + relative; }

inline bool ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                                                  QStringLiteral("error"), QStringLiteral("-y")}
                                          + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool hasFfmpeg()
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-version")});
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Appends zero bytes until the file has `size` bytes (tags at the start stay readable).
inline bool padTo(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::Append))
        return false;
    const qint64 missing = size - f.size();
    return missing <= 0 || f.write(QByteArray(missing, '\0')) == missing;
}

inline bool copyTo(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Writes ID3v2.3 title, artist, album and, when given, one picture.
inline bool tagMp3(const QString &path, const QString &title, const QString &artist, const QString &album,
                   const QByteArray &cover = {})
{
    TagLib::MPEG::File f(QFile::encodeName(path).constData());
    if (!f.isValid())
        return false;
    TagLib::ID3v2::Tag *tag = f.ID3v2Tag(true);
    tag->setTitle(TagLib::String(title.toStdString(), TagLib::String::UTF8));
    tag->setArtist(TagLib::String(artist.toStdString(), TagLib::String::UTF8));
    tag->setAlbum(TagLib::String(album.toStdString(), TagLib::String::UTF8));
    if (!cover.isEmpty()) {
        auto *picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setMimeType("image/png");
        picture->setPicture(TagLib::ByteVector(cover.constData(), uint(cover.size())));
        tag->addFrame(picture);
    }
    return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3);
}

// A file whose name is the given bytes (a legacy encoding the system's UTF-8 cannot decode).
inline bool writeRawName(const QString &folder, const QByteArray &name, qint64 size)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

// The base media, made once per process in a folder outside the home (so no scan sees it).
struct Media {
    QString dir;
    QString mp3;     // 1 s of sine, no tags
    QString flac;    // 1 s of sine, lower-case Vorbis fields, two pictures
    QByteArray cover1, cover2;

    bool make(const QString &folder)
    {
        dir = folder;
        QDir().mkpath(dir);
        mp3 = dir + QStringLiteral("/plain.mp3");
        flac = dir + QStringLiteral("/two.flac");
        const QString wav = dir + QStringLiteral("/plain.wav");
        const QString c1 = dir + QStringLiteral("/c1.png"), c2 = dir + QStringLiteral("/c2.png");
        if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:duration=1"), wav})
            || !ffmpeg({QStringLiteral("-i"), wav, QStringLiteral("-codec:a"), QStringLiteral("libmp3lame"), mp3})
            || !ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc=size=32x32:duration=1"), QStringLiteral("-frames:v"), QStringLiteral("1"), c1})
            || !ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc2=size=48x48:duration=1"), QStringLiteral("-frames:v"), QStringLiteral("1"), c2})
            || !ffmpeg({QStringLiteral("-i"), wav, QStringLiteral("-i"), c1, QStringLiteral("-i"), c2,
                        QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
                        QStringLiteral("-map"), QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("copy"),
                        QStringLiteral("-disposition:v"), QStringLiteral("attached_pic"), QStringLiteral("-metadata"),
                        QStringLiteral("title=Lower"), QStringLiteral("-metadata"), QStringLiteral("artist=Lin"),
                        QStringLiteral("-metadata"), QStringLiteral("album=Al bum"), flac}))
            return false;
        cover1 = readAll(c1);
        cover2 = readAll(c2);
        return !cover1.isEmpty() && readAll(flac).contains("title=Lower");
    }

    // An MP3 copy with the given tags, padded to `size` bytes.
    bool taggedMp3(const QString &to, const QString &title, const QString &artist, const QString &album,
                   qint64 size = 600000, const QByteArray &cover = {}) const
    {
        return copyTo(mp3, to) && tagMp3(to, title, artist, album, cover) && padTo(to, size);
    }
};

// The stores a library needs: the database store over the file in the home's documents folder.
class LibraryRun {
public:
    std::unique_ptr<DataBaseStore> db;
    std::unique_ptr<PlaylistLocalLibrary> lib;

    ~LibraryRun() { close(); }

    void open()
    {
        close();
        db = std::make_unique<DataBaseStore>();
        MyStoreRegistry::put<DataBaseStore>(db.get());
        dbWait(db->initDataBase());
        lib = std::make_unique<PlaylistLocalLibrary>();
        lib->filesDirectory = [] { return std::optional<QStringList>(QStringList{at(QStringLiteral("Downloads")), home()}); };
    }
    void close()
    {
        if (!db)
            return;
        lib.reset();
        db->onClose();
        MyStoreRegistry::reset();
        db.reset();
    }
    static void wipe()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/database"))
            .removeRecursively();
    }

    // A full scan of the roots (or of the configured folders).
    bool scan(bool increment = false, SongHashCalcType_e hash = SongHashCalcType_e::None)
    {
        return dbWait(lib->load_localSongs(hash, true, false, true, increment));
    }
    // The library's song of a path; none when absent.
    std::optional<SongEntity_c> songAt(const QString &path) const
    {
        for (const SongEntity_c &s : lib->localSongs().song)
            if (!s.audio.isEmpty() && s.audio.first().src == path)
                return s;
        return std::nullopt;
    }
    int countOf(const QString &path) const
    {
        int n = 0;
        for (const SongEntity_c &s : lib->localSongs().song)
            n += !s.audio.isEmpty() && s.audio.first().src == path;
        return n;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const SongEntity_c &s : lib->localSongs().song)
            out << (s.audio.isEmpty() ? QString() : s.audio.first().src);
        return out;
    }
    std::optional<QString> stored(qint64 id) const
    {
        return dbWait(db->singletion->getValues(QList<qint64>{id})).value(0);
    }
    void store(qint64 id, const QString &value) const { dbWait(db->singletion->setValue(id, value)); }
    // The paths of the songs filed under a key.
    QStringList filed(const MySongsCategory_c &category, const QString &key) const
    {
        QStringList out;
        for (const qint64 sid : category.sidsOf(key)) {
            const qsizetype i = lib->indexOfSid(sid);
            out << (i < 0 ? QStringLiteral("<missing %1>").arg(sid) : lib->localSongs().song[i].audio.first().src);
        }
        return out;
    }
};

} // namespace libtest
