#pragma once

#include "HistorySongEntityDB.h"
#include "MyIsarDBManager.h"
#include "MyObj_c.h"

class HistorySongIsarDBManager : public MyIsarDBManager<HistorySongEntityDB> {
public:
    using MyIsarDBManager::MyIsarDBManager;

    // The plays in id order (Desc: the latest first), skipping `offset` rows and giving at most
    // `limit` rows (all when limit is negative).
    QCoro::Task<QList<HistorySongEntityDB>> anyId(MySortOrder_e order, qint64 limit = -1, qint64 offset = 0);
    QList<HistorySongEntityDB> anyIdSync(MySortOrder_e order, qint64 limit = -1, qint64 offset = 0);
};
