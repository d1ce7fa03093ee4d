/*
 * Writes files so that a target is replaced in one step, and clears up what interrupted writes
 * leave. MyFileReplace_c creates missing folders, fills a temporary file beside the target and
 * renames it over the target on commit; destroyed without a commit, it removes the file and the
 * folders it made. Its temporary names sit in a shared, mutex-guarded set from before the file
 * exists until it is renamed or removed, and myRemoveStaleTempFiles() passes over the names in
 * that set.
 */
#include "MyFileSafety.h"

#include "MySrcFileOps_c.h"
#include "MyStackTrace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString tempPrefix = QStringLiteral(".part.");

// The temporary files this process is writing now; the cleaning passes over them.
struct LiveTemps {
    std::mutex mutex;
    QSet<QString> paths;
};
LiveTemps &liveTemps()
{
    static LiveTemps live;
    return live;
}

void writeAll(QFile &file, const QByteArray &bytes, const QString &target)
{
    qint64 done = 0;
    // A write may take fewer bytes than offered: of 10 bytes, a first write of 4 leaves 6 to send
    // from offset 4. A result of 0 counts as failure, or the loop could spin forever.
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            throw MyException(QStringLiteral("cannot write %1: %2 (%3 of %4 bytes written)")
                                  .arg(target, file.errorString()).arg(done).arg(bytes.size()));
        done += n;
    }
}

// Six letters or digits, as a temporary file's name ends.
QString randomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix(6, Qt::Uninitialized);
    for (QChar &c : suffix)
        c = QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]);
    return suffix;
}

} // namespace

bool myIsTempFileName(const QString &name)
{
    return name.startsWith(tempPrefix) || name.endsWith(QLatin1String(".part"));
}

QStringList myRemoveStaleTempFiles(const QString &folder)
{
    QStringList errors;
    QStringList stale;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    {
        LiveTemps &live = liveTemps();
        // The walk runs under the lock, so a writer registering a new name waits for it. Deleting
        // happens after the lock is released; a file renamed into place meanwhile is missing by
        // then, which is no error.
        const std::lock_guard lock(live.mutex);
        while (it.hasNext()) {
            const QString path = QDir::cleanPath(it.next());
            if (myIsTempFileName(it.fileName()) && !live.paths.contains(path))
                stale << path;
        }
    }
    for (const QString &path : std::as_const(stale)) {
        const QString error = myDeleteInside(folder, path);
        if (!error.isEmpty())
            errors << path + QStringLiteral(": ") + error;
    }
    return errors;
}

QString myDeleteInside(const QString &folder, const QString &target)
{
    if (!MySrcFileOps_c::isPathInside(folder, target))
        return QStringLiteral("outside the cache folder");
    const QString clean = QDir::cleanPath(target);
    const QFileInfo fi(clean);
    // exists() follows links, so a link whose target is gone needs the second test to be deleted
    // at all.
    if (!fi.exists() && !fi.isSymLink())
        return {};
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realParent = QFileInfo(fi.path()).canonicalFilePath();
    if (realFolder.isEmpty() || realParent.isEmpty()
        || (realParent != realFolder && !realParent.startsWith(realFolder + u'/')))
        return QStringLiteral("outside the cache folder");
    if (fi.isSymLink() || !fi.isDir()) {
        QFile file(clean);
        return file.remove() ? QString() : file.errorString();
    }
    return QDir(clean).removeRecursively() ? QString() : QStringLiteral("some entries could not be removed");
}

MyFileReplace_c::MyFileReplace_c(const QString &target)
    : m_target(QDir::cleanPath(target))
{
    QString folder = QFileInfo(m_target).path();
    while (!folder.isEmpty() && !QFileInfo(folder).exists()) {
        // Collected deepest first: for /c/a/b/x with only /c present, the list is /c/a/b, /c/a.
        // Creating the first creates both, and the destructor can remove them in list order.
        m_madeFolders << folder;
        const QString up = QFileInfo(folder).path();
        if (up == folder)
            break;
        folder = up;
    }
    if (!m_madeFolders.isEmpty() && !QDir().mkpath(m_madeFolders.first()))
        throw MyException(QStringLiteral("cannot create the folder %1").arg(m_madeFolders.first()));
}

MyFileReplace_c::~MyFileReplace_c()
{
    if (!m_temp.isEmpty()) {
        // The file goes before its name leaves the set, so the cleaning does not take it for stale
        // in between.
        QFile::remove(m_temp);
        const std::lock_guard lock(liveTemps().mutex);
        liveTemps().paths.remove(m_temp);
    }
    // rmdir removes only empty folders, so one that another writer has filled meanwhile stays and
    // ends the loop, as its parents are not empty either.
    if (!m_committed)
        for (const QString &folder : std::as_const(m_madeFolders))
            if (!QDir().rmdir(folder))
                break;
}

QString MyFileReplace_c::tempPath()
{
    if (!m_temp.isEmpty())
        return m_temp;
    const QFileInfo target(m_target);
    const QString stem = QDir::cleanPath(target.path() + u'/' + tempPrefix + target.fileName()) + u'.';
    // The name is known to the cleaning before the file exists, so the file is created outside
    // the lock: many threads writing covers at once do not wait for each other's file system.
    LiveTemps &live = liveTemps();
    int error = EEXIST;
    for (int attempt = 0; attempt < 64 && error == EEXIST; ++attempt) {
        const QString candidate = stem + randomSuffix();
        {
            const std::lock_guard lock(live.mutex);
            if (live.paths.contains(candidate))
                continue;
            live.paths.insert(candidate);
        }
        // O_EXCL refuses an existing file or link, so nothing is overwritten; just that error
        // leads to another attempt. Mode 0600 limits access to the owner, and the rename keeps
        // that mode.
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            m_temp = candidate;
            return m_temp;
        }
        error = errno;
        const std::lock_guard lock(live.mutex);
        live.paths.remove(candidate);
    }
    throw MyException(QStringLiteral("cannot create a file beside %1: %2").arg(m_target, QString::fromLocal8Bit(std::strerror(error))));
}

qint64 MyFileReplace_c::tempSize() const { return m_temp.isEmpty() ? 0 : QFileInfo(m_temp).size(); }

void MyFileReplace_c::write(const QByteArray &bytes)
{
    QFile file(tempPath());
    // Truncate makes each call replace the earlier content. Unbuffered lets a write error show up
    // in writeAll() instead of at closing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw MyException(QStringLiteral("cannot write %1: %2").arg(m_temp, file.errorString()));
    writeAll(file, bytes, m_target);
}

void MyFileReplace_c::commit(std::optional<qint64> expectedSize)
{
    // Makes sure a temporary file exists, so a commit without a write gives an empty target.
    tempPath();
    if (expectedSize && tempSize() != *expectedSize)
        throw MyException(QStringLiteral("incomplete file: %1 of %2 bytes").arg(tempSize()).arg(*expectedSize));
    std::error_code ec;
    // Both names are in one folder, so the rename can replace an existing file in one step. On
    // failure m_temp stays set and the destructor removes the file.
    std::filesystem::rename(QFile::encodeName(m_temp).toStdString(), QFile::encodeName(m_target).toStdString(), ec);
    if (ec)
        throw MyException(QStringLiteral("cannot move the file into place: %1").arg(QString::fromStdString(ec.message())));
    {
        // The name leaves the set only after the rename; any earlier, the cleaning could delete
        // the file just before it moved.
        const std::lock_guard lock(liveTemps().mutex);
        liveTemps().paths.remove(m_temp);
    }
    m_temp.clear();
    m_committed = true;
}
