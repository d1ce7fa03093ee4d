/*
 * Keeps a user's local playlists in the database and mirrors them in a list model. The id list
 * decides which playlists exist and in what order; records and songs sit in separate rows keyed by
 * pid. Each write goes to the database first, and the model and store are refreshed only after it
 * succeeds. The methods are coroutines that can resume after the object is gone, so they check a
 * QPointer before touching members again.
 */
#include "PlaylistLocalLists.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "PlaylistStore.h"

#include <QPointer>

#include <algorithm>

namespace {

const MyLogger &mylog() { return PlaylistStore::mylog(); }

DataBaseStore *db() { return GlobalStore::database_s(); }

// A write that failed: logged with what was being done, and shown.
void writeFailed(const QString &what, const QString &tip)
{
    // std::current_exception() holds the error only while a handler runs, so call this from inside
    // a catch block.
    mylog().severe(MyLogItem(what, QStringList{myErrorInfo(std::current_exception()).text}));
    MyPopup::showSWinToast(tip);
}

} // namespace

PlaylistLocalLists::PlaylistLocalLists(PlaylistStore *store)
    : QObject(store)
    , m_store(store)
    , m_lists(new MyPlaylistListModel(this))
{
}

QCoro::Task<QList<qint64>> PlaylistLocalLists::localDB_getListPids()
{
    // value(0) gives an empty optional if the result holds nothing, so a missing row ends up as
    // null JSON instead of an out-of-range access.
    const QList<std::optional<QString>> values = co_await db()->singletion->getValues(kIdLocalPlaylistPids);
    const ordered_json json = values.value(0) ? parseJsonOrDiscard(*values.value(0)) : ordered_json();
    co_return MyParse_c::parseListItemToInt(json);
}

QCoro::Task<bool> PlaylistLocalLists::localDB_setListPids(QList<qint64> pids)
{
    ordered_json json = ordered_json::array();
    for (qint64 pid : pids)
        json.push_back(pid);
    try {
        co_await db()->singletion->setValue(kIdLocalPlaylistPids, dumpJson(json));
    } catch (...) {
        writeFailed(QStringLiteral("localDB_setListPids"), QStringLiteral("保存本地歌单失败"));
        co_return false;
    }
    co_return true;
}

QCoro::Task<QList<PlaylistEntity_c>> PlaylistLocalLists::localDB_getList()
{
    // Guards only the model update at the end: if the object dies during the reads, the caller
    // still gets the list.
    QPointer<PlaylistLocalLists> self(this);
    const QList<qint64> pids = co_await localDB_getListPids();
    QList<PlaylistEntity_c> lists;
    if (!pids.isEmpty()) {
        const QList<std::optional<PlaylistEntityDB>> rows = co_await db()->playlist->gets(pids);
        // A missing row or one without data is skipped, so the result can be shorter than the ids:
        // 200, 201, 202 with no row for 201 gives 200 and 202.
        for (const std::optional<PlaylistEntityDB> &row : rows)
            if (row && row->data())
                lists << *row->data();
    }
    if (self) {
        m_lists->setLists(lists);
        m_store->update();
    }
    co_return lists;
}

QCoro::Task<bool> PlaylistLocalLists::localDB_createList(PlaylistEntity_c &playlist)
{
    QPointer<PlaylistLocalLists> self(this);
    QList<qint64> pids = co_await localDB_getListPids();
    if (!self)
        co_return false;
    if (pids.size() >= maxLists) {
        MyPopup::showSWinToast(QStringLiteral("创建失败，已有50个本地歌单"));
        co_return false;
    }
    // Takes the lowest gap, not the highest id plus one: with 200, 201 and 203 in use the new pid
    // is 202, yet it is listed last because it is appended.
    qint64 pid = firstPid;
    while (pid <= lastPid && pids.contains(pid))
        ++pid;
    if (pid > lastPid) {   // ids outside the range fill the list: none is free
        MyPopup::showSWinToast(QStringLiteral("创建失败，已有50个本地歌单"));
        co_return false;
    }
    // Kept so that either failed write below can hand the caller's playlist back unchanged.
    const PlaylistEntity_c given = playlist;
    playlist.pid = pid;
    playlist.uid = 0;
    playlist.type = 101;
    playlist.access = 200;
    playlist.state = 200;
    // The record first, then the id that makes it listed: a failure in between leaves at most
    // a record that no id names, which the next playlist of that id replaces.
    try {
        co_await db()->playlist->sets(PlaylistEntityDB::fromCreate(playlist, pid));
    } catch (...) {
        playlist = given;
        writeFailed(QStringLiteral("localDB_createList"), QStringLiteral("创建本地歌单失败"));
        co_return false;
    }
    pids << pid;
    if (!co_await localDB_setListPids(pids)) {
        playlist = given;
        co_return false;
    }
    if (self) {
        // Appending here matches the id's place at the end of the stored list, so no reload is
        // needed.
        QList<PlaylistEntity_c> lists = m_lists->lists();
        lists << playlist;
        m_lists->setLists(std::move(lists));
        m_store->update();
    }
    co_return true;
}

// Static and given its own copy, so it uses no member and can finish after the object or the
// caller's playlist is gone.
QCoro::Task<bool> PlaylistLocalLists::writeRecord(PlaylistEntity_c playlist)
{
    try {
        PlaylistEntityDB row = co_await db()->playlist->loadOrNew(playlist.pid);
        row.updateData(playlist);
        co_await db()->playlist->sets(row);
    } catch (...) {
        writeFailed(QStringLiteral("localDB_setList"), QStringLiteral("保存本地歌单失败"));
        co_return false;
    }
    co_return true;
}

void PlaylistLocalLists::holdWritten(const PlaylistEntity_c &playlist)
{
    // Works on a copy; the model learns of the change only through setLists.
    QList<PlaylistEntity_c> lists = m_lists->lists();
    const auto held = std::find_if(lists.begin(), lists.end(), [&playlist](const PlaylistEntity_c &p) { return p.pid == playlist.pid; });
    if (held == lists.end())
        return;
    // As the record row now reads: the header with its song count, without the songs.
    *held = playlist.copyWith(QList<SongEntity_c>(), false, playlist.song_num);
    m_lists->setLists(std::move(lists));
    m_store->update();
}

QCoro::Task<bool> PlaylistLocalLists::localDB_setList(PlaylistEntity_c playlist)
{
    QPointer<PlaylistLocalLists> self(this);
    if (!co_await writeRecord(playlist))
        co_return false;
    if (self)
        self->holdWritten(playlist);
    co_return true;
}

QCoro::Task<bool> PlaylistLocalLists::localDB_setSongs(PlaylistEntity_c &playlist)
{
    QPointer<PlaylistLocalLists> self(this);
    // Must precede writeRecord, which copies the playlist, so that the record row carries the new
    // count: 12 songs store song_num 12.
    playlist.song_num = playlist.song.size();
    if (!co_await writeRecord(playlist))
        co_return false;
    try {
        SongEntityDB row = co_await db()->song->loadOrNew(playlist.pid);
        row.updateData(playlist.song, true);
        co_await db()->song->sets(row);
    } catch (...) {
        writeFailed(QStringLiteral("localDB_setSongs"), QStringLiteral("保存本地歌单失败"));
        co_return false;
    }
    if (self)
        self->holdWritten(playlist);
    co_return true;
}

QCoro::Task<bool> PlaylistLocalLists::localDB_removeList(qint64 pid)
{
    // Keeps the deletes below away from rows of other playlists: 199 and 299 are refused before
    // anything is read.
    if (pid < firstPid || pid > lastPid)
        co_return false;
    // The id goes first, so a failure later leaves rows that no id names, not a listed playlist
    // without its record.
    QList<qint64> pids = co_await localDB_getListPids();
    pids.removeAll(pid);
    if (!co_await localDB_setListPids(pids))
        co_return false;
    try {
        co_await db()->song->removes(pid);
        co_await db()->playlist->removes(pid);
    } catch (...) {
        writeFailed(QStringLiteral("localDB_removeList"), QStringLiteral("删除本地歌单失败"));
        co_return false;
    }
    co_return true;
}
