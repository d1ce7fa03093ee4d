/*
 * Finds cache rows by flag and last use; the asynchronous form queues the synchronous one as a job
 * on the database.
 */
#include "FileCacheIsarDBManager.h"

#include "MyDBTable.h"
#include "MyDataBase_c.h"

QCoro::Task<QList<FileCacheEntityDB>> FileCacheIsarDBManager::findByFlagUsedBefore(qint64 flag, qint64 time)
{
    return database().run<QList<FileCacheEntityDB>>(what("findByFlagUsedBefore"), [this, flag, time](MyDBConnection &) {
        return findByFlagUsedBeforeSync(flag, time);
    });
}

QList<FileCacheEntityDB> FileCacheIsarDBManager::findByFlagUsedBeforeSync(qint64 flag, qint64 time)
{
    // The null test is needed because in SQL a comparison with NULL is never true.
    return MyDBTable::selectIn<FileCacheEntityDB>(
        database().connection(), QStringLiteral("WHERE flag = ? AND (useTime IS NULL OR useTime < ?) ORDER BY id"),
        {flag, time});
}
