/*
 * Changes WebDAV connection rows in memory: syncGetDB loads or creates the row through the given
 * manager, or else the active database's, applies updateData, which stamps both times, and leaves
 * saving to the caller.
 */
#include "WebdavEntityDB.h"

#include "MyDataBase_c.h"

const MyDBCollection &WebdavEntityDB::collection()
{
    static const MyDBCollection c{"WebdavEntityDB", {}};
    return c;
}

void WebdavEntityDB::updateData(QString connectionJson, std::optional<qint64> syncTime)
{
    info.updateData(std::move(connectionJson), true, true, syncTime);
}

QCoro::Task<WebdavEntityDB> WebdavEntityDB::syncGetDB(QString connectionJson, qint64 id,
                                                      std::optional<qint64> syncTime, WebdavDBManager *manager)
{
    WebdavDBManager *m = manager ? manager : &MyDataBase_c::activeOrThrow()->webdav;
    WebdavEntityDB row = co_await m->loadOrNew(id);
    row.updateData(std::move(connectionJson), syncTime);
    co_return row;
}
