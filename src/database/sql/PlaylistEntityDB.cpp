/*
 * Stores playlists as JSON text in the envelope and caches the decoded record in m_data. Each
 * operation comes in two forms, for text and for a record; the record forms end in the text form
 * of updateData, which sets the envelope and clears the cache.
 */
#include "PlaylistEntityDB.h"

#include "MyDataBase_c.h"

const MyDBCollection &PlaylistEntityDB::collection()
{
    static const MyDBCollection c{"PlaylistEntityDB", {}};
    return c;
}

void PlaylistEntityDB::updateData(QString playlistJson, bool stampSync, std::optional<qint64> syncTime)
{
    // The change time is stamped on each call; syncTime has no effect unless stampSync is true.
    info.updateData(std::move(playlistJson), stampSync, true, syncTime);
    m_data.reset();
}

void PlaylistEntityDB::syncData(QString playlistJson, std::optional<qint64> syncTime)
{
    updateData(std::move(playlistJson), true, syncTime);
}

PlaylistEntityDB PlaylistEntityDB::fromCreate(QString playlistJson, qint64 pid)
{
    PlaylistEntityDB row;
    row.id = pid;
    // A created row has a change time but no sync time, since stampSync defaults to false.
    row.updateData(std::move(playlistJson));
    return row;
}

QCoro::Task<PlaylistEntityDB> PlaylistEntityDB::syncGetDB(QString playlistJson, qint64 pid,
                                                          std::optional<qint64> syncTime,
                                                          PlaylistIsarDBManager *manager)
{
    PlaylistIsarDBManager *m = manager ? manager : &MyDataBase_c::activeOrThrow()->playlist;
    // A stored row brings its created time and use data along; syncData replaces the payload and
    // the change and sync times.
    PlaylistEntityDB row = co_await m->loadOrNew(pid);
    row.syncData(std::move(playlistJson), syncTime);
    co_return row;
}

void PlaylistEntityDB::updateData(const PlaylistEntity_c &playlist, bool stampSync, std::optional<qint64> syncTime)
{
    // This call clears m_data, so the record is set afterwards. The cache then holds the playlist
    // as passed in, while the stored text leaves out its songs.
    updateData(playlist.toJsonStr_noSong(), stampSync, syncTime);
    m_data.set(playlist);
}

void PlaylistEntityDB::syncData(const PlaylistEntity_c &playlist, std::optional<qint64> syncTime)
{
    updateData(playlist, true, syncTime);
}

PlaylistEntityDB PlaylistEntityDB::fromCreate(const PlaylistEntity_c &playlist, qint64 pid)
{
    PlaylistEntityDB row;
    row.id = pid;
    row.updateData(playlist);
    return row;
}

// The playlist is taken by value because the coroutine still needs it after waiting for loadOrNew,
// when a caller's object might be gone.
QCoro::Task<PlaylistEntityDB> PlaylistEntityDB::syncGetDB(PlaylistEntity_c playlist, qint64 pid,
                                                          std::optional<qint64> syncTime,
                                                          PlaylistIsarDBManager *manager)
{
    PlaylistIsarDBManager *m = manager ? manager : &MyDataBase_c::activeOrThrow()->playlist;
    PlaylistEntityDB row = co_await m->loadOrNew(pid);
    row.syncData(playlist, syncTime);
    co_return row;
}

const std::optional<PlaylistEntity_c> &PlaylistEntityDB::data() const
{
    // The decoder runs only while nothing is cached, so code that changes info.data directly must
    // also reset m_data.
    return m_data.get(info.data, [](const QString &text) { return PlaylistEntity_c::fromJsonStr(text); });
}
