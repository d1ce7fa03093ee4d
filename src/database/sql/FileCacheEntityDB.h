#pragma once

#include "MyEntityDBObj_c.h"

#include <QCoroTask>

class FileCacheIsarDBManager;

// One cached song, in "FileCacheDB" under the cache id the file cache derives; data is the text
// form of the media reference naming the cached copy, `flag` the cache manager that owns it.
class FileCacheEntityDB : public MyEntityDBObj_c {
public:
    FileCacheEntityDB() = default;

    qint64 flag = 0;

    static const MyDBCollection &collection();

    // data = the source text and flag = flag; change and sync time now.
    void updateData(QString srcText, qint64 flag_);
    // The stored row of id (or a new one), then updateData. Nothing is written.
    static QCoro::Task<FileCacheEntityDB> syncGetDB(QString srcText, qint64 flag_, qint64 id,
                                                    FileCacheIsarDBManager *manager = nullptr);

    // "id", "flag", "info"
    ordered_json toJson() const;
    QString toJsonStr() const { return dumpJson(toJson()); }

    void bindExtra(MyDBStatement &s, int first) const;
    void readExtra(const MyDBStatement &s, int first);
};
