/*
 * Names the folders the program needs and proves by trial that each can be created and written.
 * The check stops at the first failure and throws an error that carries the folder and the reason,
 * from which the text for the user is built.
 */
#include "MyProgramFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

// The base class is built first, so its message copies both texts before they are moved into the
// members.
MyFolderError::MyFolderError(QString folder, QString reason)
    : MyException(QStringLiteral("cannot write to the folder %1: %2").arg(folder, reason))
    , m_folder(std::move(folder))
    , m_reason(std::move(reason))
{
}

QString MyFolderError::words() const
{
    return QStringLiteral("Tesselo 无法写入它的文件夹：\n%1\n（%2）\n\n"
                          "Tesselo 在这里保存设置、歌单和日志。请让这个文件夹可以写入"
                          "（检查它的权限，以及它所在的磁盘是否只读或已满），然后重新启动 Tesselo。")
        .arg(m_folder, m_reason);
}

namespace MyProgramFolders {

QStringList folders()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt builds this path from the application's names, so they must be set before the call.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return {QDir::cleanPath(docs + QStringLiteral("/lorimel/log")),
            QDir::cleanPath(docs + QStringLiteral("/database/sqlite")), QDir::cleanPath(cache)};
}

void ensureWritable()
{
    for (const QString &folder : folders()) {
        if (folder.isEmpty())
            throw MyFolderError(QStringLiteral("(none)"), QStringLiteral("the system names no such folder"));
        if (!QDir().mkpath(folder)) {
            // Name the folder that refuses: the deepest one that exists, or a file in the way.
            QString existing = folder;
            // With only /home/u present, /home/u/a/b climbs to /home/u. The stop at the root keeps
            // the loop finite.
            while (!QFileInfo::exists(existing) && existing != QDir::rootPath())
                existing = QFileInfo(existing).absolutePath();
            if (!QFileInfo(existing).isDir())
                throw MyFolderError(folder, QStringLiteral("%1 is a file, not a folder").arg(existing));
            // The probe finds the reason: if even this folder takes no file, the system's own
            // error text is given.
            QTemporaryFile probe(existing + QStringLiteral("/.tesselo-write-test-XXXXXX"));
            throw MyFolderError(folder, probe.open() ? QStringLiteral("cannot be created") : probe.errorString());
        }
        QTemporaryFile probe(folder + QStringLiteral("/.tesselo-write-test-XXXXXX"));
        // Written bytes may sit in a buffer, so a full disk can show only at the flush.
        if (!probe.open() || probe.write("ok", 2) != 2 || !probe.flush())
            throw MyFolderError(folder, probe.errorString());
    }
}

} // namespace MyProgramFolders
