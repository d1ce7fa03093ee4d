/*
 * Turns the row operations gets and sets into reads and writes of bare setting texts.
 */
#include "SingletionDBManager.h"

QCoro::Task<QList<std::optional<QString>>> SingletionDBManager::getValues(QList<qint64> ids)
{
    const QList<std::optional<SingletionEntityDB>> rows = co_await gets(std::move(ids));
    QList<std::optional<QString>> values;
    values.reserve(rows.size());
    for (const std::optional<SingletionEntityDB> &row : rows)
        values.append(row ? row->info.data : std::nullopt);
    co_return values;
}

QCoro::Task<> SingletionDBManager::setValue(qint64 id, QString value)
{
    // QCoro tasks start eagerly, so sets queues the write before setValue returns.
    co_await sets(SingletionEntityDB::fromCreate(std::move(value), id));
}
