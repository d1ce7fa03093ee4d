/*
 * Adds one column of its own, flag, to the id and envelope of a cache row. The column is declared
 * in collection(), written by bindExtra and read by readExtra, and these three must agree on its
 * order and type.
 */
#include "FileCacheEntityDB.h"

#include "MyDBStatement.h"
#include "MyDBTable.h"
#include "MyDataBase_c.h"

const MyDBCollection &FileCacheEntityDB::collection()
{
    static const MyDBCollection c{"FileCacheDB", {{"flag", "INTEGER NOT NULL DEFAULT 0"}}};
    return c;
}

void FileCacheEntityDB::updateData(QString srcText, qint64 flag_)
{
    flag = flag_;
    info.updateData(std::move(srcText), true, true);
}

QCoro::Task<FileCacheEntityDB> FileCacheEntityDB::syncGetDB(QString srcText, qint64 flag_, qint64 id,
                                                            FileCacheIsarDBManager *manager)
{
    // Without a manager a database must be active; otherwise the exception fails the returned
    // task.
    FileCacheIsarDBManager *m = manager ? manager : &MyDataBase_c::activeOrThrow()->fileCache;
    FileCacheEntityDB row = co_await m->loadOrNew(id);
    row.updateData(std::move(srcText), flag_);
    co_return row;
}

ordered_json FileCacheEntityDB::toJson() const
{
    ordered_json j;
    j["id"] = id;
    j["flag"] = flag;
    // The envelope is nested as JSON text, not as an object.
    j["info"] = dumpJsonStd(info.toJson());
    return j;
}

void FileCacheEntityDB::bindExtra(MyDBStatement &s, int first) const { s.bind(first, flag); }

void FileCacheEntityDB::readExtra(const MyDBStatement &s, int first)
{
    // An unreadable flag becomes 0 and is logged, so the row still loads.
    bool malformed = false;
    flag = s.lenientInt(first, malformed).value_or(0);
    if (malformed)
        MyDBTable::logMalformedRow(collection(), s.int64(0));
}
