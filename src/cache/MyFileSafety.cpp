#include "MyFileSafety.h"

#include "MySrcFileOps_c.h"
#include "MyStackTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>

QString myDeleteInside(const QString &folder, const QString &target)
{
    if (!MySrcFileOps_c::isPathInside(folder, target))
        return QStringLiteral("outside the cache folder");
    const QString clean = QDir::cleanPath(target);
    const QFileInfo fi(clean);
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
    if (!m_temp.isEmpty())
        QFile::remove(m_temp);
    if (!m_committed)
        for (const QString &folder : std::as_const(m_madeFolders))
            if (!QDir().rmdir(folder))
                break;
}

QString MyFileReplace_c::tempPath()
{
    if (!m_temp.isEmpty())
        return m_temp;
    QTemporaryFile tmp(m_target + QStringLiteral(".XXXXXX.part"));
    tmp.setAutoRemove(false);
    if (!tmp.open())
        throw MyException(QStringLiteral("cannot create a file beside %1: %2").arg(m_target, tmp.errorString()));
    m_temp = tmp.fileName();
    return m_temp;
}

qint64 MyFileReplace_c::tempSize() const { return m_temp.isEmpty() ? 0 : QFileInfo(m_temp).size(); }

void MyFileReplace_c::write(const QByteArray &bytes)
{
    QFile file(tempPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw MyException(QStringLiteral("cannot write %1: %2").arg(m_temp, file.errorString()));
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            throw MyException(QStringLiteral("cannot write %1: %2 (%3 of %4 bytes written)")
                                  .arg(m_target, file.errorString()).arg(done).arg(bytes.size()));
        done += n;
    }
}

void MyFileReplace_c::commit(std::optional<qint64> expectedSize)
{
    tempPath();
    if (expectedSize && tempSize() != *expectedSize)
        throw MyException(QStringLiteral("incomplete file: %1 of %2 bytes").arg(tempSize()).arg(*expectedSize));
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(m_temp).toStdString(), QFile::encodeName(m_target).toStdString(), ec);
    if (ec)
        throw MyException(QStringLiteral("cannot move the file into place: %1").arg(QString::fromStdString(ec.message())));
    m_temp.clear();
    m_committed = true;
}
