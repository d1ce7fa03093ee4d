#pragma once

// The local library over a small generated folder, for the tests of the local songs views: the
// play queue's library (QueueRun) scans HOME/lib with a reader that files songs by name.
#include "QueueTestSupport.h"

#include <QTest>

namespace localviews {

inline QString libraryFolder() { return QDir::homePath() + QStringLiteral("/lib"); }
inline QString fileOf(const QString &name) { return libraryFolder() + u'/' + name; }
// "songs/05.mp3" for 5.
inline QString numbered(int i) { return QStringLiteral("songs/%1.mp3").arg(i, 2, 10, QLatin1Char('0')); }

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QStringList pathsOf(const QList<SongEntity_c> &songs)
{
    QStringList out;
    for (const SongEntity_c &s : songs)
        out << s.audio.first().src;
    return out;
}

// A reader that files songs by name: "<artist>_<album>_<n>.mp3", no tags read.
inline std::optional<SongEntity_c> namedSong(const QStringList &pathAndBase)
{
    std::optional<SongEntity_c> song = MyLocalScan_c::songFromFileName(pathAndBase[0]);
    if (song) {
        const QStringList parts = song->name.split(u'_');
        song->artist = parts.value(0);
        song->info.artist = parts.value(0);
        song->info.album = parts.value(1);
    }
    return song;
}

// Rescans the library over `count` small files "songs/00.mp3" … in one folder: no size limit,
// no ignored path, sorted by name.
inline bool makeLibrary(PlaylistLocalLibrary &lib, int count, SongHashCalcType_e hash = SongHashCalcType_e::None)
{
    QDir(libraryFolder()).removeRecursively();
    for (int i = 0; i < count; ++i)
        if (!writeFile(fileOf(numbered(i)), QByteArray(100 + i, 'x')))
            return false;
    lib.filesDirectory = [] { return std::optional<QStringList>(QStringList{QDir::homePath()}); };
    lib.scanReader = namedSong;
    lib.setScanPaths({libraryFolder()});
    lib.setIgnorePaths({});
    lib.setScanOptions(false, MyLocalFileFindType_e::BySoft, hash);
    return dbWait(lib.load_localSongs(hash, true, false, true, false));
}

// Rescans the library over files of the given names (below the library folder).
inline bool makeLibraryOf(PlaylistLocalLibrary &lib, const QStringList &names)
{
    if (!makeLibrary(lib, 0))
        return false;
    for (const QString &name : names)
        if (!writeFile(fileOf(name), "x"))
            return false;
    return dbWait(lib.load_localSongs(SongHashCalcType_e::None, true, false, true, false));
}

} // namespace localviews
