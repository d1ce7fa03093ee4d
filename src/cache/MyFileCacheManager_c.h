#pragma once

#include "MyCacheConfig_c.h"
#include "MySrc.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class FileCacheIsarDBManager;

// Bytes received and bytes in total (-1 when unknown).
using MyCacheProgressFn = std::function<void(qint64 received, qint64 total)>;

// What the two disk caches need from their owner (the source store). Shared by both managers;
// the owner may change what the functions return (the cache base follows the settings).
struct MyFileCacheEnv_c {
    // The cache base folder (MyCacheConfig_c::getCacheBasePath).
    std::function<QString()> cacheBasePath;
    // The manager of the "FileCacheDB" collection; throws when the database is not open.
    std::function<FileCacheIsarDBManager *()> rows;
    // Milliseconds since the epoch; tests set a clock of their own.
    std::function<qint64()> now;
    // Fetches a network source into a file (SrcStore::downAudioSrcToFile): the file, or nothing.
    std::function<QCoro::Task<std::optional<QString>>(MySrc_c<MySrcInfo_c> source, QString file, MyCacheProgressFn progress)>
        download;
    // Empties the interface's in-memory image cache; absent: nothing to empty.
    std::function<void()> clearNetworkImageCache;
    // Bytes held by the interface's in-memory image cache; absent: 0.
    std::function<qint64()> networkImageCacheSize;
};

// One disk cache below the cache base: the audio cache (flag 1, folder "/lorimel//audio/") keeps
// network songs and their music videos, one folder per cache id, and one FileCacheDB row per id
// telling where the media lies and when it was last used; the image cache (flag 2, folder
// "/lorimel//image/") keeps covers taken out of local files, by name, without rows.
//
// A row's data is the text form of a MySrc_c:
//   LocalCacheId  the id's folder  base + "/" + folder name + "/" + id + "/"  (deleted by cleaning)
//   Local         a user's own file (a download, an uploaded file): never deleted
//   LocalCache    a file or folder of the cache: deleted by the partial clean, and only when it
//                 lies inside the program's folder of the cache base (base + "/lorimel"; a base
//                 the user chose may hold the user's own files beside it)
//   (no info part) read as a cache id
// Every path built from an id, a name or a row is checked to stay inside its folder; a row that
// points elsewhere is read as missing and is never deleted.
class MyFileCacheManager_c {
public:
    static constexpr qint64 audioFlag = 1;
    static constexpr qint64 imageFlag = 2;

    MyFileCacheManager_c(qint64 flag, QString cacheDirName, std::shared_ptr<const MyFileCacheEnv_c> env);

    qint64 flag() const { return m_flag; }
    const QString &cacheDirName() const { return m_dirName; }

    // The cache id of a source key (SongEntity_c::audioSrcToKey): FNV-1a over its UTF-8 bytes,
    // kept to 53 bits so that it survives JSON and QML numbers. Fixed for every run and version:
    // rows and folder names keep it.
    static qint64 cacheIdOfKey(const QString &key);
    static qint64 cacheIdOf(const SongAudioSrc_c &src);

    // base + "/" + folder name.
    QString getCacheDirPath() const;
    // base + "/" + folder name + "/" + id + "/".
    QString getCacheDirectory(qint64 id) const;
    // base + "/" + folder name + "/" + name; nothing when that would leave the folder.
    std::optional<QString> getTempFilePath(const QString &name) const;
    // The cache folder + "/" + value (an image of the cache by its LocalCacheId value); nothing
    // when that would leave the folder.
    std::optional<QString> getPathByLocalCacheId(const QString &value) const;
    // Whether the path lies inside this cache's folder (a file the cache made).
    bool isCacheFile(const QString &path) const;

    // Bytes of the files below the folder (links not followed), counted on a worker.
    QCoro::Task<qint64> getSize() const;

    // Registers a use of id: the row (read, or new) gets this manager's flag, the source's text
    // form, change and sync time now, one more use and use time now. Done when written.
    QCoro::Task<> addUse(qint64 id, MySrc_c<MySrcInfo_c> source) const;
    // The plain files (not recursive, links not followed) of the media registered under id, as
    // absolute paths, each successful lookup counting a use (not waited for). Nothing without a
    // row, for a network or asset source, or when the file or folder is missing.
    QCoro::Task<std::optional<QStringList>> getCacheFilelist(qint64 id) const;
    // The file name in the id's folder (nothing is created) after registering the id's folder
    // as a LocalCacheId row (not waited for). Nothing for a kind after MyCos or a name that would
    // leave the folder.
    std::optional<QString> getToCacheDirFile(qint64 id, MySrcType_e kind, const QString &name) const;
    // The cached file of that name when there is one; else fetches the lock's audio (else video)
    // source into the id's folder (network kinds) or gives the source's own file when it exists
    // (local kinds). Nothing on failure; a failed fetch leaves no file.
    QCoro::Task<std::optional<QString>> putSrcToDirFile(MediaSrcLockCache_c lock, qint64 id, QString name,
                                                        MyCacheProgressFn onReceiveProgress = {}) const;

    // Deletes the folder with everything in it; rows stay. Throws MyException when it could not.
    QCoro::Task<> clearCache() const;
    // Deletes the media of the rows of this flag last used strictly before cutoffMs: the folder
    // of a LocalCacheId row, the file or folder of a LocalCache row inside base + "/lorimel",
    // never anything else. Rows stay. Failures are logged ("文件删除失败") and skipped. Done when every
    // deletion has finished.
    QCoro::Task<> subCache(qint64 cutoffMs) const;
    // Deletes the temporary files below the folder that no transfer of this run is writing
    // (what a crash or a kill left of a download). Failures are logged ("文件删除失败").
    QCoro::Task<> removeStaleTempFiles() const;

private:
    QString base() const;

    qint64 m_flag;
    QString m_dirName;
    std::shared_ptr<const MyFileCacheEnv_c> m_env;
};

// The source store's two disk caches, element 0 the audio cache and element 1 the image cache,
// and the cleaning operations over them that the settings select.
class MyFileCaches_c {
public:
    static constexpr qint64 autoCleanAgeMs = 15LL * 24 * 60 * 60 * 1000;

    explicit MyFileCaches_c(std::shared_ptr<MyFileCacheEnv_c> env);

    MyFileCacheEnv_c &env() { return *m_env; }
    const MyFileCacheManager_c &audio() const { return m_audio; }
    const MyFileCacheManager_c &image() const { return m_image; }
    const MyFileCacheManager_c &operator[](qsizetype i) const { return i == 0 ? m_audio : m_image; }

    // In order, each when forced or selected: the in-memory images (checkNetworkImageCache), the
    // image folder (checkLocalSongImageCache), the audio folder (checkAudioCache).
    QCoro::Task<> clearCache(MyCacheConfig_c config, bool force) const;
    // The partial clean: the in-memory images when selected, then, when checkAudioCache, the
    // audio media unused for 15 days (a row used exactly 15 days ago is kept) and the audio
    // cache's stale temporary files. The image folder has no rows to date its files and is left
    // alone.
    QCoro::Task<> autoClearCache(MyCacheConfig_c config) const;

private:
    std::shared_ptr<MyFileCacheEnv_c> m_env;
    MyFileCacheManager_c m_audio;
    MyFileCacheManager_c m_image;
};
