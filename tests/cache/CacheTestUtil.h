/*
 * Helpers for the cache tests that put files on disk, read them back and compare whole folder
 * trees. snapshotTree turns a tree into a map of texts, so equality of two maps taken before and
 * after an action shows that nothing was added, removed or altered. SevereLog listens to the
 * logger for as long as it lives, and prefixes() turns what it gathered into a list the tests can
 * search. The metatype declarations let the listed types travel through QVariant, as test data
 * columns need.
 */
#pragma once

#include "MyCacheConfig_c.h"
#include "MyLogger.h"
#include "TestWait.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QCryptographicHash>
#include <QMetaType>
#include <QMutex>
#include <QStringList>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(MyCacheConfig_c)
Q_DECLARE_METATYPE(MyDownloadConfig_c)

namespace QTest {
template <>
inline char *toString(const std::optional<QString> &v)
{
    // QTest frees the returned text with delete[], so even the fixed word has to be a qstrdup
    // copy.
    return v ? QTest::toString(*v) : qstrdup("nothing");
}
} // namespace QTest

// The SEVERE entries logged while it lives, as their message texts.
struct SevereLog {
    QStringList entries;
    QMutex mutex;
    int id;
    SevereLog()
    {
        id = MyLogger::addListener([this](MyLogLevel level, const QString &, const QString &message, qint64, qint64) {
            if (level < MyLogLevel::Severe)
                return;
            // Appending and reading take the same lock, so entries may be logged on one thread
            // while another reads them.
            QMutexLocker lock(&mutex);
            entries << message;
        });
    }
    // The listener captured this, so it has to be gone before the members are.
    ~SevereLog() { MyLogger::removeListener(id); }
    QStringList prefixes()
    {
        QMutexLocker lock(&mutex);
        QStringList out;
        for (const QString &e : std::as_const(entries))
            out << MyLogItem::fromJsonStr(e).prefix.value_or(QString());
        return out;
    }
};

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every entry below root (links not followed, `skip` and what lies below it left out), by
// relative path: its kind, and for a file its size and digest, for a link its target.
inline QMap<QString, QString> snapshotTree(const QString &root, const QString &skip = QString())
{
    QMap<QString, QString> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QString skipClean = skip.isEmpty() ? QString() : QDir::cleanPath(skip);
    while (it.hasNext()) {
        const QString path = it.next();
        // Comparing with a slash added keeps a sibling such as cachebase2 in the result when
        // cachebase is skipped.
        if (!skipClean.isEmpty() && (path == skipClean || path.startsWith(skipClean + u'/')))
            continue;
        const QFileInfo fi = it.fileInfo();
        QString what;
        // Links are tested first because isDir() follows them and would report a link to a folder
        // as a folder.
        if (fi.isSymLink())
            what = QStringLiteral("link ") + fi.symLinkTarget();
        else if (fi.isDir())
            what = QStringLiteral("dir");
        else
            what = QStringLiteral("file %1 %2").arg(fi.size()).arg(QString::fromLatin1(
                       QCryptographicHash::hash(readAll(path), QCryptographicHash::Md5).toHex()));
        out.insert(QDir(root).relativeFilePath(path), what);
    }
    return out;
}
