/*
 * Deletes one file, link or folder tree after two checks that it lies inside the given folder: the
 * written path, then the resolved parent.
 */
#include "MyFileDelete.h"

#include "MySrcFileOps_c.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString myDeleteInside(const QString &folder, const QString &target)
{
    if (!MySrcFileOps_c::isPathInside(folder, target))
        return QStringLiteral("outside the cache folder");
    const QString clean = QDir::cleanPath(target);
    const QFileInfo fi(clean);
    if (!fi.exists() && !fi.isSymLink())
        return {};
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    // The parent is resolved rather than the target, because a link is to be removed itself even
    // when it points outside.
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
