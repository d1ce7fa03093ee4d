#pragma once

#include "MyLogger.h"
#include "MySrc.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The static file operations of the source store (SrcStore inherits them, so callers write
// SrcStore::toUtf8String …): the program's folders, text decoding, MIME lookup and the files of
// the image cache. None of them touches a store, so background workers (cover extraction) may
// call them; they take every folder they need as an argument.
//
// Paths are built by plain concatenation with "/" exactly as the folder names below give them;
// doubled separators stay in place (the file system reads them as one). Every name that comes
// from outside (a file name, a cache id, a stored row) is checked to stay inside its folder.
class MySrcFileOps_c {
public:
    static const MyLogger &mylog();   // "SrcStore"

    // Folder names below the cache base, and the program's folder in the documents folder.
    static inline const QString audioCacheDirName = QStringLiteral("/lorimel//audio/");
    static inline const QString imageCacheDirName = QStringLiteral("/lorimel//image/");
    static inline const QString programDirName = QStringLiteral("lorimel");

    // The user's documents folder, asked for each time.
    static QString getDocumentsDirectory();
    // The per-user temporary folder, created with its parents when missing. On Linux this is
    // the user's cache folder ($XDG_CACHE_HOME/<application>): /tmp is shared by every user of
    // the machine and often held in memory, no place for songs of several megabytes.
    static QString getTempDirectory();

    // The roots offered for downloads and local scans: the user's Downloads folder, then the home
    // folder, then the mounted volumes under /media, /mnt and /run/media in path order; a volume
    // that holds the Downloads folder, and a root equal to it, are left out. Nothing when there
    // is no Downloads folder. System folders (/proc, /sys, /dev, /usr …) are never roots.
    static std::optional<QStringList> getFilesDirectory();

    // The video-shader folder: docs + "/lorimel/anime4k/" + "/" + system + "/", with the
    // sub-folders "low" and "high". `system` is the running kernel's name ("linux").
    static QString getShaderDirectory();
    // What the engine option of the video shaders points at: docs + "/lorimel/anime4k/" + system.
    static QString getShaderOptionDirectory();
    static const QStringList &shaderFileNames();

    // docs + "/" + "/lorimel/" + "/" + name; nothing when the name would leave that folder.
    static std::optional<QString> getSaveToPrivateDirectoryFilePath(const QString &name);

    // The path when it names an existing file, else nothing.
    static std::optional<QString> readFile(const QString &path);

    // Decodes bytes of undeclared encoding: strict UTF-8; then, by byte-order mark, UTF-32 or
    // UTF-16; then GB18030 (which contains GBK). Every failed step is logged at SEVERE ("utf-8
    // decode faild" …); nothing when no step succeeds. Empty bytes give the empty text. A UTF-8
    // byte-order mark is dropped.
    static std::optional<QString> toUtf8String(const QByteArray &bytes);
    // Reads a regular file of at most maxBytes and decodes it as toUtf8String; the log entries
    // carry the path. Nothing when the file does not exist; when the path names anything but a
    // regular file (a pipe, a device, a folder: never opened, so no reader waits for a writer);
    // when the file is larger ("文件过大", one entry); or when it cannot be read ("文件读取失败").
    static std::optional<QString> readFileToString(const QString &path, qint64 maxBytes);

    // base + "/" + "/lorimel//image/" + "/" + name.
    static QString cGetTempFilePath(const QString &name, const QString &base);
    // Writes the bytes to cGetTempFilePath(name, base), creating the folder; gives the file name
    // part of the written path. Nothing for empty bytes, a name that would leave the folder, or a
    // failed write (logged). The write always completes before the call returns (callers run it
    // on background workers); doAwaitWrite is kept for callers that pass it.
    static std::optional<QString> writeTemp(const QByteArray &bytes, const QString &name, const QString &base,
                                            bool doAwaitWrite = true);
    // writeTemp, then a LocalCache reference to the written file.
    static std::optional<MySrc_c<MySrcInfo_c>> writeTempToSrc(const QByteArray &bytes, const QString &name,
                                                             const QString &base, bool doAwaitWrite = true);
    // The image-cache name of a song's cover: a LocalCacheId reference whose value is
    // SongEntity_c::audioSrcToKey of the audio source.
    static MySrc_c<MySrcInfo_c> getAudioIconLocalCacheId(const SongAudioSrc_c &audioSrc);

    // The MIME type by file name and, when given, the first bytes of the content; nothing when
    // neither tells (the generic "application/octet-stream").
    static std::optional<QString> getFileMimeType(const QString &name,
                                                  const std::optional<QByteArray> &headerBytes = std::nullopt);

    // download base + subPath + "/" + name, its folder created. With doCreate the file is created
    // too (an existing one is kept as it is) and nothing is given when it then does not exist.
    // Nothing without a download base or when the name or sub-path would leave the base.
    static std::optional<QString> saveFileIn(const std::optional<QString> &downloadBase, const QString &name,
                                             const QString &subPath, bool doCreate = true);

    // Whether path lies strictly inside folder (after removing "." and ".." and doubled
    // separators; links are not resolved).
    static bool isPathInside(const QString &folder, const QString &path);
};
