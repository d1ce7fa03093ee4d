#pragma once

#include "MyIsarDBManager.h"
#include "SingletionEntityDB.h"

// The settings rows. Besides the operations by id, the two forms every store uses:
//
//   const auto values = co_await db->singletion->getValues(1400000, 1400001);
//   if (values[0]) ... parse *values[0], keep the default when it does not parse ...
//   db->singletion->setValue(1400001, QStringLiteral("true"));   // queued now; may go unawaited
class SingletionDBManager : public MyIsarDBManager<SingletionEntityDB> {
public:
    using MyIsarDBManager::MyIsarDBManager;

    // The value texts of the ids, in order; absent where the row or its value is missing.
    QCoro::Task<QList<std::optional<QString>>> getValues(QList<qint64> ids);
    template <std::convertible_to<qint64>... Ids>
    QCoro::Task<QList<std::optional<QString>>> getValues(qint64 id, Ids... more)
    {
        return getValues(QList<qint64>{id, qint64(more)...});
    }
    // Stores one setting as SingletionEntityDB::fromCreate(value, id) with sets.
    QCoro::Task<> setValue(qint64 id, QString value);
};
