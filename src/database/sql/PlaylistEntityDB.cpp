#include "PlaylistEntityDB.h"

#include "MyDataBase_c.h"

const MyDBCollection &PlaylistEntityDB::collection()
{
    static const MyDBCollection c{"PlaylistEntityDB", {}};
    return c;
}

void PlaylistEntityDB::updateData(QString playlistJson, bool stampSync, std::optional<qint64> syncTime)
{
    info.updateData(std::move(playlistJson), stampSync, true, syncTime);
}

void PlaylistEntityDB::syncData(QString playlistJson, std::optional<qint64> syncTime)
{
    updateData(std::move(playlistJson), true, syncTime);
}

PlaylistEntityDB PlaylistEntityDB::fromCreate(QString playlistJson, qint64 pid)
{
    PlaylistEntityDB row;
    row.id = pid;
    row.updateData(std::move(playlistJson));
    return row;
}

QCoro::Task<PlaylistEntityDB> PlaylistEntityDB::syncGetDB(QString playlistJson, qint64 pid,
                                                          std::optional<qint64> syncTime,
                                                          PlaylistIsarDBManager *manager)
{
    PlaylistIsarDBManager *m = manager ? manager : &MyDataBase_c::activeOrThrow()->playlist;
    PlaylistEntityDB row = co_await m->loadOrNew(pid);
    row.syncData(std::move(playlistJson), syncTime);
    co_return row;
}
