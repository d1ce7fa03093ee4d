/*
 * Keeps media in folders below a base path, with a database row per registered cache id that tells
 * where the media lies and when it was last used. A lookup reads the row, turns its source text
 * into a path and lists the files there; on a miss, putSrcToDirFile registers the id's folder and
 * fetches a network source into it. Cleaning drops a manager's whole folder or deletes the media
 * of rows unused since a cutoff. Rows outlive their media, so a lookup must cope with a row whose
 * folder is gone.
 */
#include "MyFileCacheManager_c.h"

#include "FileCacheIsarDBManager.h"
#include "MyFileSafety.h"
#include "MyGlobalUtil_c.h"
#include "MySrcFileOps_c.h"
#include "MyTask.h"
#include "SongEntity.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyFileCacheManager_c"));
    return logger;
}

// The plain files of a folder, links not followed, as absolute paths; a transfer's temporary
// file (a song being cached, or one a crash cut short) is never one of them.
QStringList plainFiles(const QString &folder)
{
    QStringList out;
    // Hidden files are listed too, so temporary names that begin with a dot have to be filtered
    // out below. Sorting by name keeps the order of the result steady between lookups.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &fi : entries)
        if (!myIsTempFileName(fi.fileName()))
            out << fi.absoluteFilePath();
    return out;
}

MySrc_c<MySrcInfo_c> readRowSrc(const QString &text)
{
    return MySrc_c<MySrcInfo_c>::fromString(text);
}

// The program's folder of the cache base, the only place a LocalCache row may name: a base the
// user chose may hold the user's own files beside it.
QString programDirOf(const QString &baseDir) { return baseDir + u'/' + MySrcFileOps_c::programDirName; }

// Whether a LocalCache row's path lies inside the program's folder by its written path and, when
// it exists, by its real location (every link resolved) inside the real base's program folder,
// so that neither ".." nor a link in the cache (or a program folder that is itself a link) leads
// a lookup elsewhere.
bool isLocalCacheReadable(const QString &baseDir, const QString &path)
{
    if (!MySrcFileOps_c::isPathInside(programDirOf(baseDir), path))
        return false;
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return true;   // missing: nothing to read anyway
    // Only the base is resolved; the program folder's name is added to it unresolved. With a base
    // /c that links to /data, /c/lorimel/audio/7 resolves to /data/lorimel/audio/7 and passes. If
    // /data/lorimel were a link to /other, the real path /other/audio/7 would fail.
    const QString realBase = QFileInfo(baseDir).canonicalFilePath();
    return !realBase.isEmpty() && MySrcFileOps_c::isPathInside(programDirOf(realBase), real);
}

void logOutsideRow(const QString &what, const QString &path)
{
    mylog().severe(MyLogItem(what, QStringList{QStringLiteral("outside the cache folder"), path}));
}

// Writes one use of id; a detached copy of the environment keeps it independent of the manager.
QCoro::Task<> writeUse(std::shared_ptr<const MyFileCacheEnv_c> env, qint64 flag, qint64 id, QString srcText)
{
    FileCacheIsarDBManager *rows = env->rows();
    FileCacheEntityDB row = co_await rows->loadOrNew(id);
    // One clock reading serves the three stamps, so they agree exactly. The flag is written with
    // each use because subCache selects rows by flag and use time.
    const qint64 now = env->now();
    row.flag = flag;
    row.info.data = srcText;
    row.info.changeTime = now;
    row.info.syncTime = now;
    row.info.useNum += 1;
    row.info.useTime = now;
    co_await rows->sets(row);
}

} // namespace

MyFileCacheManager_c::MyFileCacheManager_c(qint64 flag, QString cacheDirName, std::shared_ptr<const MyFileCacheEnv_c> env)
    : m_flag(flag)
    , m_dirName(std::move(cacheDirName))
    , m_env(std::move(env))
{
}

// Hashes in wrapping 64-bit arithmetic and keeps the low 53 bits, so an id lies in 0 to
// 9007199254740991. Two keys with the same id would share a row and a folder.
qint64 MyFileCacheManager_c::cacheIdOfKey(const QString &key)
{
    quint64 h = 14695981039346656037ULL;
    for (const char c : key.toUtf8()) {
        // The cast to uchar matters where char is signed: byte 0xC3 must enter as 195. Sign
        // extension would set the upper bits and give another id, and stored rows and folders
        // would no longer be found.
        h ^= quint64(uchar(c));
        h *= 1099511628211ULL;
    }
    return qint64(h & ((quint64(1) << 53) - 1));
}

qint64 MyFileCacheManager_c::cacheIdOf(const SongAudioSrc_c &src) { return cacheIdOfKey(SongEntity_c::audioSrcToKey(src)); }

QString MyFileCacheManager_c::base() const { return m_env->cacheBasePath(); }

QString MyFileCacheManager_c::getCacheDirPath() const { return base() + u'/' + m_dirName; }

QString MyFileCacheManager_c::getCacheDirectory(qint64 id) const
{
    return getCacheDirPath() + u'/' + QString::number(id) + u'/';
}

std::optional<QString> MyFileCacheManager_c::getTempFilePath(const QString &name) const
{
    const QString folder = getCacheDirPath();
    const QString path = folder + u'/' + name;
    if (!MySrcFileOps_c::isPathInside(folder, path))
        return std::nullopt;
    return path;
}

std::optional<QString> MyFileCacheManager_c::getPathByLocalCacheId(const QString &value) const
{
    return getTempFilePath(value);
}

bool MyFileCacheManager_c::isCacheFile(const QString &path) const
{
    return MySrcFileOps_c::isPathInside(getCacheDirPath(), path);
}

QCoro::Task<qint64> MyFileCacheManager_c::getSize() const { return getDirSize(getCacheDirPath()); }

QCoro::Task<> MyFileCacheManager_c::addUse(qint64 id, MySrc_c<MySrcInfo_c> source) const
{
    return writeUse(m_env, m_flag, id, source.toString());
}

QCoro::Task<std::optional<QStringList>> MyFileCacheManager_c::getCacheFilelist(qint64 id) const
{
    const std::shared_ptr<const MyFileCacheEnv_c> env = m_env;
    const qint64 flag = m_flag;
    const QList<std::optional<FileCacheEntityDB>> rows = co_await env->rows()->gets(id);
    if (rows.isEmpty() || !rows.first() || !rows.first()->info.data)
        co_return std::nullopt;
    const MySrc_c<MySrcInfo_c> src = readRowSrc(*rows.first()->info.data);
    // Wraps each successful result, so a use is counted only when the file or folder was there.
    // The write is detached, and the caller gets the files without waiting for the database.
    const auto counted = [&](QStringList files) -> std::optional<QStringList> {
        myDetach(writeUse(env, flag, id, src.toString()), QStringLiteral("addUse"), mylog());
        return files;
    };
    switch (src.info.type) {
    case MySrcType_e::Local:
    case MySrcType_e::LocalCache: {
        const QFileInfo fi(src.src);
        if (src.src.isEmpty())
            co_return std::nullopt;
        if (src.info.type == MySrcType_e::LocalCache && !isLocalCacheReadable(base(), src.src)) {
            logOutsideRow(QStringLiteral("getCacheFilelist"), src.src);
            co_return std::nullopt;
        }
        // An existing folder without plain files gives an empty list, not nothing, and still
        // counts as a use.
        if (fi.isDir())
            co_return counted(plainFiles(src.src));
        if (fi.isFile())
            co_return counted(QStringList{fi.absoluteFilePath()});
        co_return std::nullopt;
    }
    // Both kinds hold a name relative to this cache: the text 42 leads to the folder 42 below
    // getCacheDirPath(). An empty text would name the cache folder itself and is refused.
    case MySrcType_e::LocalCacheId:
    case MySrcType_e::Undefined: {
        const std::optional<QString> folder = getTempFilePath(src.src);
        if (!folder || src.src.isEmpty() || !QFileInfo(*folder).isDir())
            co_return std::nullopt;
        co_return counted(plainFiles(*folder));
    }
    default:
        co_return std::nullopt;
    }
}

std::optional<QString> MyFileCacheManager_c::getToCacheDirFile(qint64 id, MySrcType_e kind, const QString &name) const
{
    // Compares enum values, so the numeric order of the MySrcType_e constants matters here.
    if (int(kind) > int(MySrcType_e::MyCos))
        return std::nullopt;
    const QString folder = getCacheDirectory(id);
    const QString file = folder + u'/' + name;
    // A slash is refused even where the path would stay inside, because plainFiles() does not look
    // into subfolders and could not find the file again.
    if (name.isEmpty() || name.contains(u'/') || !MySrcFileOps_c::isPathInside(folder, file))
        return std::nullopt;
    // For id 42 the row's text is 42, which getTempFilePath() turns into the same folder that
    // getCacheDirectory(42) names. The row is registered before the file exists; until the folder
    // is created, lookups of the id give nothing.
    const MySrc_c<MySrcInfo_c> idSrc(QString::number(id), MySrcInfo_c{MySrcType_e::LocalCacheId});
    myDetach(addUse(id, idSrc), QStringLiteral("addUse"), mylog());
    return file;
}

QCoro::Task<std::optional<QString>> MyFileCacheManager_c::putSrcToDirFile(MediaSrcLockCache_c lock, qint64 id, QString name,
                                                                          MyCacheProgressFn onReceiveProgress) const
{
    const std::optional<QStringList> files = co_await getCacheFilelist(id);
    if (files) {
        for (const QString &f : *files)
            if (QFileInfo(f).fileName() == name)
                co_return f;
    }
    // Audio wins when the lock has both.
    std::optional<MySrc_c<MySrcInfo_c>> source;
    if (lock.audio)
        source = MySrc_c<MySrcInfo_c>(lock.audio->src, MySrcInfo_c{lock.audio->info.type});
    else if (lock.video)
        source = MySrc_c<MySrcInfo_c>(lock.video->src, MySrcInfo_c{lock.video->info.type});
    if (!source)
        co_return std::nullopt;
    const MySrcType_e kind = source->info.type;
    if (mySrcTypeIsNet(kind)) {
        const std::optional<QString> file = getToCacheDirFile(id, kind, name);
        if (!file || !m_env->download)
            co_return std::nullopt;
        co_return co_await m_env->download(*source, *file, std::move(onReceiveProgress));
    }
    // A local source is handed out in place, and this branch registers no row for it.
    if (mySrcTypeIsLocal(kind))
        co_return MySrcFileOps_c::readFile(source->src);
    co_return std::nullopt;
}

QCoro::Task<> MyFileCacheManager_c::clearCache() const
{
    const QString baseDir = base();
    const QString folder = getCacheDirPath();
    // The paths are captured by value, so the worker thread reads neither the manager nor the
    // settings. A folder that does not exist counts as deleted, so clearing twice does not throw.
    QFuture<QString> deleting = QtConcurrent::run([baseDir, folder] { return myDeleteInside(baseDir, folder); });
    const QString error = co_await deleting;
    if (!error.isEmpty())
        throw MyException(QStringLiteral("cannot delete the cache folder %1: %2").arg(folder, error));
}

QCoro::Task<> MyFileCacheManager_c::subCache(qint64 cutoffMs) const
{
    const QString baseDir = base();
    // Rows stay after a clean, so the same ones come back next time until they are used again.
    // Their targets are then missing, which myDeleteInside() reports as success.
    const QList<FileCacheEntityDB> rows = co_await m_env->rows()->findByFlagUsedBefore(m_flag, cutoffMs);
    // Each target is checked by its written path here and, with the real location of its
    // folder, against the real cache base when it is deleted (a link is removed, not followed).
    QStringList targets;
    for (const FileCacheEntityDB &row : rows) {
        if (!row.info.data)
            continue;
        const MySrc_c<MySrcInfo_c> src = readRowSrc(*row.info.data);
        if (src.src.isEmpty())
            continue;
        // Sources of other kinds match neither branch, so a user's own Local file does not become
        // a target.
        if (src.info.type == MySrcType_e::LocalCache) {
            if (MySrcFileOps_c::isPathInside(programDirOf(baseDir), src.src))
                targets << src.src;
            else
                logOutsideRow(QStringLiteral("文件删除失败"), src.src);
        } else if (src.info.type == MySrcType_e::LocalCacheId || src.info.type == MySrcType_e::Undefined) {
            if (const std::optional<QString> folder = getTempFilePath(src.src))
                targets << *folder;
        }
    }
    QFuture<void> deleting = QtConcurrent::run([baseDir, targets] {
        for (const QString &target : targets) {
            const QString error = myDeleteInside(baseDir, target);
            if (!error.isEmpty())
                mylog().severe(MyLogItem(QStringLiteral("文件删除失败"), QStringList{error, target}));
        }
    });
    co_await deleting;
}

QCoro::Task<> MyFileCacheManager_c::removeStaleTempFiles() const
{
    const QString folder = getCacheDirPath();
    QFuture<QStringList> removing = QtConcurrent::run([folder] { return myRemoveStaleTempFiles(folder); });
    for (const QString &error : co_await removing)
        mylog().severe(MyLogItem(QStringLiteral("文件删除失败"), QStringList{error}));
}

// m_env is declared before the two managers and therefore initialised first, so they copy the
// filled pointer; declared after them, it would still be empty at that point. Sharing one object
// lets a change made through env() reach both caches.
MyFileCaches_c::MyFileCaches_c(std::shared_ptr<MyFileCacheEnv_c> env)
    : m_env(std::move(env))
    , m_audio(MyFileCacheManager_c::audioFlag, MySrcFileOps_c::audioCacheDirName, m_env)
    , m_image(MyFileCacheManager_c::imageFlag, MySrcFileOps_c::imageCacheDirName, m_env)
{
}

QCoro::Task<> MyFileCaches_c::clearCache(MyCacheConfig_c config, bool force) const
{
    if ((force || config.checkNetworkImageCache) && m_env->clearNetworkImageCache)
        m_env->clearNetworkImageCache();
    // The steps run one after another, and an exception from the image folder ends the task before
    // the audio folder is touched.
    if (force || config.checkLocalSongImageCache)
        co_await m_image.clearCache();
    if (force || config.checkAudioCache)
        co_await m_audio.clearCache();
}

QCoro::Task<> MyFileCaches_c::autoClearCache(MyCacheConfig_c config) const
{
    // 15 days are 1296000000 ms: at a clock of 2000000000 the cutoff is 704000000, so a row last
    // used at 703999999 is cleaned and one used at 704000000 is kept.
    const qint64 cutoff = m_env->now() - autoCleanAgeMs;
    if (config.checkNetworkImageCache && m_env->clearNetworkImageCache)
        m_env->clearNetworkImageCache();
    if (config.checkAudioCache) {
        co_await m_audio.subCache(cutoff);
        co_await m_audio.removeStaleTempFiles();
    }
}
