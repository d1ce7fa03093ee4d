/*
 * Builds and changes setting rows in memory; saving is left to the caller, also after syncGetDB,
 * which suspends while the row is loaded.
 */
#include "SingletionEntityDB.h"

#include "MyDataBase_c.h"

const MyDBCollection &SingletionEntityDB::collection()
{
    static const MyDBCollection c{"SingletionDB", {}};
    return c;
}

SingletionEntityDB SingletionEntityDB::fromCreate(QString value, qint64 id)
{
    SingletionEntityDB row;
    row.id = id;
    row.updateData(std::move(value));
    return row;
}

QCoro::Task<SingletionEntityDB> SingletionEntityDB::syncGetDB(QString value, qint64 id,
                                                              SingletionDBManager *manager)
{
    // The active database is looked up only when no manager is passed.
    SingletionDBManager *m = manager ? manager : &MyDataBase_c::activeOrThrow()->singletion;
    SingletionEntityDB row = co_await m->loadOrNew(id);
    row.syncData(std::move(value));
    co_return row;
}

void SingletionEntityDB::syncData(QString value) { updateData(std::move(value), true, true); }

void SingletionEntityDB::changeData(QString value) { updateData(std::move(value), true, false); }

void SingletionEntityDB::updateData(QString value, bool stampChange, bool stampSync)
{
    // info takes the sync flag before the change flag, the reverse of this method's order; both
    // are bool, so a swap would still compile.
    info.updateData(std::move(value), stampSync, stampChange);
}
