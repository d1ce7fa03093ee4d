/*
 * Finds song-hash rows by path or by a pair of digests. The task forms run the matching Sync form
 * as a job on the database thread, so both share one query.
 */
#include "SongHashIsarDBManager.h"

#include "MyDBTable.h"
#include "MyDataBase_c.h"

QCoro::Task<QList<std::optional<SongHashEntityDB>>> SongHashIsarDBManager::findByPath(QStringList paths)
{
    // An already finished task answers an empty list, so no job is queued.
    if (paths.isEmpty())
        return []() -> QCoro::Task<QList<std::optional<SongHashEntityDB>>> { co_return {}; }();
    // The job may run after the caller has gone on, so it owns a copy of paths; mutable lets
    // findByPathSync normalise that copy in place.
    return database().run<QList<std::optional<SongHashEntityDB>>>(
        what("findByPath"), [this, paths](MyDBConnection &) mutable { return findByPathSync(paths); });
}

QCoro::Task<QList<SongHashEntityDB>> SongHashIsarDBManager::findByHash(QString md5, QString sha1)
{
    if (md5.isEmpty() || sha1.isEmpty())
        return []() -> QCoro::Task<QList<SongHashEntityDB>> { co_return {}; }();
    return database().run<QList<SongHashEntityDB>>(what("findByHash"), [this, md5, sha1](MyDBConnection &) {
        return findByHashSync(md5, sha1);
    });
}

QList<std::optional<SongHashEntityDB>> SongHashIsarDBManager::findByPathSync(QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    for (QString &path : paths)
        path = SongHashEntityDB::standardPath(path);
    MyDBConnection &conn = database().connection();
    return conn.read([&] {
        return MyDBTable::lookupIn<SongHashEntityDB>(conn, "path", paths);
    });
}

QList<SongHashEntityDB> SongHashIsarDBManager::findByHashSync(const QString &md5, const QString &sha1)
{
    // Checked here too for direct callers.
    if (md5.isEmpty() || sha1.isEmpty())
        return {};
    // The values fill the placeholders in order: md5 goes to hash1, sha1 to hash2.
    return MyDBTable::selectIn<SongHashEntityDB>(database().connection(),
                                                 QStringLiteral("WHERE hash1 = ? AND hash2 = ? ORDER BY id"),
                                                 {md5, sha1});
}
