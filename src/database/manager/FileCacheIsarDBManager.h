#pragma once

#include "FileCacheEntityDB.h"
#include "MyIsarDBManager.h"

class FileCacheIsarDBManager : public MyIsarDBManager<FileCacheEntityDB> {
public:
    using MyIsarDBManager::MyIsarDBManager;

    // The rows of that cache manager last used before `time` (ms since the epoch; a row never
    // used counts as used before any time), in ascending id order.
    QCoro::Task<QList<FileCacheEntityDB>> findByFlagUsedBefore(qint64 flag, qint64 time);
    QList<FileCacheEntityDB> findByFlagUsedBeforeSync(qint64 flag, qint64 time);
};
