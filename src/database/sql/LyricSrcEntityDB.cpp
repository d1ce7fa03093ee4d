/*
 * Stores a lyric's source JSON, either into a row at hand or into one loaded by lrcid.
 */
#include "LyricSrcEntityDB.h"

#include "MyDataBase_c.h"

const MyDBCollection &LyricSrcEntityDB::collection()
{
    static const MyDBCollection c{"LyricSrcEntityDB", {}};
    return c;
}

void LyricSrcEntityDB::updateData(QString srcJson, std::optional<qint64> syncTime)
{
    // Both stamps are asked for; syncTime replaces only the sync stamp.
    info.updateData(std::move(srcJson), true, true, syncTime);
}

QCoro::Task<LyricSrcEntityDB> LyricSrcEntityDB::syncGetDB(QString srcJson, qint64 lrcid,
                                                          std::optional<qint64> syncTime,
                                                          LyricSrcIsarDBManager *manager)
{
    LyricSrcIsarDBManager *m = manager ? manager : &MyDataBase_c::activeOrThrow()->lyricSrc;
    // Starting from the stored row keeps its created time and use count.
    LyricSrcEntityDB row = co_await m->loadOrNew(lrcid);
    row.updateData(std::move(srcJson), syncTime);
    co_return row;
}
