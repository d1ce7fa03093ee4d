/*
 * Pages through the play rows by id; the asynchronous form queues the synchronous one as a job on
 * the database.
 */
#include "HistorySongIsarDBManager.h"

#include "MyDBTable.h"
#include "MyDataBase_c.h"

QCoro::Task<QList<HistorySongEntityDB>> HistorySongIsarDBManager::anyId(MySortOrder_e order, qint64 limit, qint64 offset)
{
    return database().run<QList<HistorySongEntityDB>>(what("anyId"), [this, order, limit, offset](MyDBConnection &) {
        return anyIdSync(order, limit, offset);
    });
}

QList<HistorySongEntityDB> HistorySongIsarDBManager::anyIdSync(MySortOrder_e order, qint64 limit, qint64 offset)
{
    const QString tail = order == MySortOrder_e::Desc ? QStringLiteral("ORDER BY id DESC LIMIT ? OFFSET ?")
                                                      : QStringLiteral("ORDER BY id LIMIT ? OFFSET ?");
    // SQLite reads a negative LIMIT as no limit, and a negative offset becomes 0. Limit 20 with
    // offset 40 gives rows 41 to 60.
    return MyDBTable::selectIn<HistorySongEntityDB>(database().connection(), tail,
                                                    {limit < 0 ? qint64(-1) : limit, std::max<qint64>(offset, 0)});
}
