/*
 * Keeps the signed-in user's created and starred playlists, loading them from the service or the
 * local database and sending changes to the service. A load plan chooses between a cache half and
 * a network half; the network halves write what they read back to the database in detached tasks.
 * Loaded records are put in the order of the user's id list and shown through two list models. The
 * star map, filled by the star load and by star changes, decides the star flag of records and of
 * the current queue. Coroutines that touch members after a wait first check a QPointer to this
 * object.
 */
#include "PlaylistUserLists.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyNet_c.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "MyServiceCall.h"
#include "MyTask.h"
#include "PlaylistStore.h"
#include "SettingStore.h"
#include "UserStore.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QJsonDocument>
#include <QPointer>

namespace {

using myservice::getEnvelope;
using myservice::isSuccessCode;
using myservice::tipTable;

const MyLogger &mylog() { return PlaylistStore::mylog(); }

DataBaseStore *db() { return GlobalStore::database_s(); }

template <typename T>
void detach(QCoro::Task<T> task, const QString &what)
{
    myDetach(std::move(task), what, mylog());
}

// A failed network half tells its plan whether the service could not be reached.
void markUnreachable(MyObj_c<bool> *unreachable, const MyResponse_c &env)
{
    // Writes false as well as true: -1 means no answer from the service, while a refusal such as
    // 5000 is an answer and leaves the flag false. The pointer may be null when the caller does
    // not ask.
    if (unreachable)
        unreachable->value = env.code == -1;
}

// An answer under a success code that the client cannot read: logged, and shown with the
// request's failure text. Nothing held or cached changes.
void unreadableAnswer(const QString &path, const QString &failText, const QString &error)
{
    myservice::unreadableAnswer(mylog(), path, failText, error);
}

// Keeps the order of the ids, since that order is the content: 9, 5, 7 becomes a JSON list of 9,
// 5, 7. The same text serves as the cached settings row and as the body of a reorder request.
QString pidListText(const QList<qint64> &pids)
{
    ordered_json j = ordered_json::array();
    for (qint64 pid : pids)
        j.push_back(pid);
    return dumpJson(j);
}

// The records of a JSON list; the error text when an item is not a playlist record.
std::optional<QList<PlaylistEntity_c>> recordsFromJson(const ordered_json &data, QString &error)
{
    return myservice::recordsOf<PlaylistEntity_c>(data, error,
                                                  [](const ordered_json &item) { return PlaylistEntity_c::fromJson(item); });
}

// A settings row taken over from the service: its value, change and sync time now; its use
// counts kept.
QCoro::Task<> syncSetting(qint64 id, QString value)
{
    SingletionEntityDB row = co_await SingletionEntityDB::syncGetDB(std::move(value), id, &db()->singletion.get());
    co_await db()->singletion->sets(row);
}

// Reads the stored rows first and updates them, so that what syncData does not set survives in a
// row that exists already. Rows and records are matched by position, which relies on gets
// answering in the order of pids.
QCoro::Task<> syncPlaylists(QList<PlaylistEntity_c> records)
{
    QList<qint64> pids;
    for (const PlaylistEntity_c &p : records)
        pids << p.pid;
    const QList<std::optional<PlaylistEntityDB>> stored = co_await db()->playlist->gets(pids);
    QList<PlaylistEntityDB> rows;
    for (qsizetype i = 0; i < records.size(); ++i) {
        // An id without a stored row starts from an empty one; value(i) also covers an answer
        // shorter than the request.
        PlaylistEntityDB row = stored.value(i).value_or(PlaylistEntityDB());
        row.id = records[i].pid;
        row.syncData(records[i], records[i].lasted_time);
        rows << row;
    }
    co_await db()->playlist->sets(rows);
}

// syncTime is the change time of the playlist record the songs were asked for, not the moment of
// writing.
QCoro::Task<> syncSongs(qint64 pid, QList<SongEntity_c> songs, std::optional<qint64> syncTime)
{
    SongEntityDB row = co_await db()->song->loadOrNew(pid);
    row.updateData(songs, false, syncTime);
    co_await db()->song->sets(row);
}

template <typename Row, typename Manager>
void countUses(Manager &manager, QList<qint64> ids)
{
    // Nothing read means nothing to count, so an empty id list is neither logged nor sent to the
    // database.
    if (!ids.isEmpty())
        PlaylistUserLists::cacheRead(QLatin1String(Row::collection().name), ids, manager.addUses(ids));
}

QString planName(MyLoadPlain_e plan)
{
    switch (plan) {
    case MyLoadPlain_e::OnlyCache: return QStringLiteral("OnlyCache");
    case MyLoadPlain_e::OnlyNet: return QStringLiteral("OnlyNet");
    case MyLoadPlain_e::NetOrCache: return QStringLiteral("NetOrCache");
    }
    // Reached only by a value outside the enumerators above; the log then shows an empty plan
    // name.
    return QString();
}

void logLoaded(const char *load, MyLoadPlain_e plan, const QString &what)
{
    mylog().info(MyLogItem(QLatin1String(load), QStringList{planName(plan), what}));
}

// Milliseconds since the first call, which itself gives about 0. Only differences between two
// readings mean anything. It is the initial listenClock, which times the gap between listen
// reports.
qint64 steadyMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

// The store is the QObject parent, and this object is the parent of both models, so they are
// destroyed together with the store and need no delete of their own.
PlaylistUserLists::PlaylistUserLists(PlaylistStore *store)
    : QObject(store)
    , listenClock(&steadyMs)
    , m_store(store)
    , m_listsMy(new MyPlaylistListModel(this))
    , m_listsStar(new MyPlaylistListModel(this))
{
}

// Logs a cache read and lets its use count be written in the background, so the load does not wait
// for the counting. The task in counting has already started when it arrives here; detaching it
// hands its failure to the log.
void PlaylistUserLists::cacheRead(const QString &collection, const QList<qint64> &ids, QCoro::Task<qint64> counting)
{
    QStringList what{QStringLiteral("read from the cache"), collection};
    for (qint64 id : ids)
        what << QString::number(id);
    mylog().info(MyLogItem(QStringLiteral("cache"), what));
    detach(std::move(counting), QStringLiteral("count the uses of ") + collection);
}

bool PlaylistUserLists::isSignedIn()
{
    // The registry is asked first, so that without a user store the answer is simply false and
    // user_s() is not called.
    return MyStoreRegistry::has<UserStore>() && GlobalStore::user_s()->isLogin();
}

// Gives -1 when nobody is signed in. A record whose uid is also -1 would then compare equal, so
// code that decides ownership has to check isSignedIn too.
qint64 PlaylistUserLists::signedInUid()
{
    return isSignedIn() ? GlobalStore::user_s()->uid() : -1;
}

// --- state ----------------------------------------------------------------------------------

void PlaylistUserLists::set_lists_my(QList<PlaylistEntity_c> lists)
{
    // The model is filled before the signal goes out, so a listener that reads the list on
    // lists_myChanged sees the new playlists.
    m_listsMy->setLists(std::move(lists));
    emit lists_myChanged();
    m_store->update();
}

void PlaylistUserLists::set_lists_star(QList<PlaylistEntity_c> lists)
{
    m_listsStar->setLists(std::move(lists));
    emit lists_starChanged();
    m_store->update();
}

bool PlaylistUserLists::isStarPlaylist(qint64 pid) const
{
    // An id that is absent and one stored as false both read as not starred; starChange stores
    // false when a star is removed instead of taking the id out.
    return pid >= 0 && m_starMap.value(pid, false);
}

void PlaylistUserLists::resetPlaylist_isstar(QList<PlaylistEntity_c> &lists) const
{
    for (PlaylistEntity_c &p : lists)
        p.isstar = isStarPlaylist(p.pid);
}

// The current queue carries its own star flag, which does not follow m_starMap by itself, so this
// has to run after the map changes.
void PlaylistUserLists::resetSlistStar()
{
    const bool star = isStarPlaylist(m_store->slist().pid);
    m_store->updateSlist([star](PlaylistEntity_c &p) { p.isstar = star; });
}

// Sorts records in place by swapping the next wanted one into the next slot. Records 5, 7, 9 with
// pids 9, 5 go to 9, 7, 5 and then to 9, 5, 7. An id without a record uses up no slot. Records
// whose id is not in pids end up at the tail, in no promised order, and adjust is not called for
// them.
void PlaylistUserLists::orderByPids(QList<PlaylistEntity_c> &records, const QList<qint64> &pids,
                                    const std::function<void(PlaylistEntity_c &)> &adjust)
{
    qsizetype slot = 0;
    for (qint64 pid : pids) {
        if (slot >= records.size())
            break;
        // The search starts at slot, so records already placed are not moved again and an id that
        // occurs twice in pids does not disturb them.
        for (qsizetype j = slot; j < records.size(); ++j) {
            if (records[j].pid != pid)
                continue;
            records.swapItemsAt(slot, j);
            adjust(records[slot]);
            ++slot;
            break;
        }
    }
}

// --- halves of the loads --------------------------------------------------------------------

QCoro::Task<std::optional<QList<qint64>>> PlaylistUserLists::pidsByNet(QString path, qint64 cacheRow, QString failText,
                                                                       MyObj_c<bool> *unreachable)
{
    const QHash<qint64, QString> texts{{5000, failText}};
    const MyResponse_c env = co_await getEnvelope(path, texts);
    if (!env.isSuccess()) {
        markUnreachable(unreachable, env);
        co_return std::nullopt;
    }
    // An empty list is an answer too: the user's last playlist went.
    if (!env.data.is_array()) {
        unreadableAnswer(path, failText, QStringLiteral("not a list of ids"));
        co_return std::nullopt;
    }
    const QList<qint64> pids = MyParse_c::parseListItemToInt(env.data);
    // Written in the background, so the caller gets the ids without waiting for the database, and
    // a failed write does not fail the load.
    detach(syncSetting(cacheRow, pidListText(pids)), QStringLiteral("cache %1").arg(cacheRow));
    co_return pids;
}

QCoro::Task<std::optional<QList<qint64>>> PlaylistUserLists::pidsByCache(qint64 cacheRow)
{
    const QList<std::optional<SingletionEntityDB>> rows = co_await db()->singletion->gets(cacheRow);
    const std::optional<SingletionEntityDB> &row = rows.value(0);
    // An empty text counts as no cache. An empty list is stored as "[]", which is not an empty
    // text, so a user without playlists is still told apart from one whose ids were not cached
    // yet.
    if (!row || !row->info.data || row->info.data->isEmpty())
        co_return std::nullopt;
    // Counted only once the row has proved to hold a text, so a useless row gains no uses.
    countUses<SingletionEntityDB>(*db()->singletion, {cacheRow});
    co_return MyParse_c::tryParseStringToListInt(*row->info.data);
}

QCoro::Task<std::optional<QList<PlaylistEntity_c>>> PlaylistUserLists::listsByNet(QList<qint64> pids, bool limit_state,
                                                                                 MyObj_c<bool> *unreachable)
{
    // One path text, the ids repeated in order: "?limit_state=true&pid=1&pid=2".
    QString path = QStringLiteral("/api/playlist/get/list/bypids?limit_state=")
                   + (limit_state ? QStringLiteral("true") : QStringLiteral("false"));
    for (qint64 pid : pids)
        path += QStringLiteral("&pid=") + QString::number(pid);
    const QString failText = QStringLiteral("歌单信息获取失败");
    const QHash<qint64, QString> texts{{4010, QStringLiteral("未输入歌单ID")}, {4011, failText}};
    const MyResponse_c env = co_await getEnvelope(path, texts);
    if (!env.isSuccess()) {
        markUnreachable(unreachable, env);
        co_return std::nullopt;
    }
    QString error;
    std::optional<QList<PlaylistEntity_c>> records = recordsFromJson(env.data, error);
    if (!records) {
        // Named without the query, which can hold a long row of ids.
        unreadableAnswer(QStringLiteral("/api/playlist/get/list/bypids"), failText, error);
        co_return std::nullopt;
    }
    // An empty answer has no rows to write, so no task is started for it.
    if (!records->isEmpty())
        detach(syncPlaylists(*records), QStringLiteral("cache the playlists"));
    co_return records;
}

// Answers with what it has: of three ids with two cached, the two records come back and the gap is
// not reported. Nothing is returned only when no usable record was found, which makes this half
// count as failed.
QCoro::Task<std::optional<QList<PlaylistEntity_c>>> PlaylistUserLists::listsByCache(QList<qint64> pids)
{
    const QList<std::optional<PlaylistEntityDB>> rows = co_await db()->playlist->gets(pids);
    QList<PlaylistEntity_c> records;
    QList<qint64> present;
    for (const std::optional<PlaylistEntityDB> &row : rows) {
        if (!row)
            continue;
        // Counted before the data is looked at, so a row that exists but holds no usable record is
        // counted too.
        present << row->id;
        if (row->data() && row->data()->pid >= 0)
            records << *row->data();
    }
    countUses<PlaylistEntityDB>(*db()->playlist, present);
    if (records.isEmpty())
        co_return std::nullopt;
    co_return records;
}

QCoro::Task<std::optional<QList<SongEntity_c>>> PlaylistUserLists::songsByNet(PlaylistEntity_c playlist,
                                                                              MyObj_c<bool> *unreachable)
{
    // signedInUid is -1 when nobody is signed in, so a protected playlist with a real owner is
    // then treated as another user's and the password goes along.
    MyQuery query{{QStringLiteral("pid"), QString::number(playlist.pid)}};
    // Another user's playlist protected by a password opens with it; one's own never needs it.
    if (playlist.uid != signedInUid() && playlist.access == 100)
        query.append({QStringLiteral("passwd"), playlist.passwd});
    const QString failText = QStringLiteral("歌曲列表获取失败");
    const QString path = QStringLiteral("/api/playlist/get/list/songs");
    const QHash<qint64, QString> texts{{4010, QStringLiteral("未输入歌单ID")},
                                       {4011, failText},
                                       {4012, QStringLiteral("该歌单已被删除")},
                                       {4014, QStringLiteral("该歌单已被锁定")},
                                       {5000, failText}};
    const MyResponse_c env = co_await getEnvelope(path, texts, std::move(query));
    if (!env.isSuccess()) {
        markUnreachable(unreachable, env);
        co_return std::nullopt;
    }
    // The songs come as the JSON text of a list; an empty text is an empty playlist.
    std::optional<QList<SongEntity_c>> songs;
    if (env.data.is_string())
        songs = env.data.get_ref<const std::string &>().empty() ? QList<SongEntity_c>()
                                                                 : SongEntity_c::listFromUtf8(env.data.get_ref<const std::string &>());
    else if (env.data.is_array())
        songs = SongEntity_c::listFromUtf8(dumpJsonStd(env.data));
    // Still unset when the answer is neither a text nor a list, such as null or an object. That
    // must not pass for an empty playlist, because the empty list would then be written over the
    // cached songs.
    if (!songs) {
        unreadableAnswer(path, failText, QStringLiteral("not a song list"));
        co_return std::nullopt;
    }
    // Stores the lasted_time of the header that was passed in, so the song row carries the change
    // time known for the playlist at the moment of the request.
    detach(syncSongs(playlist.pid, *songs, playlist.lasted_time), QStringLiteral("cache the songs"));
    co_return songs;
}

// Tells an empty playlist from an unknown one. A row with songs is returned as it is. A local
// playlist without a song row but with a playlist record has had no songs stored yet and gives an
// empty list. Everything else gives nothing.
QCoro::Task<std::optional<QList<SongEntity_c>>> PlaylistUserLists::songsByCache(qint64 pid, bool local)
{
    const QList<std::optional<SongEntityDB>> rows = co_await db()->song->gets(pid);
    const std::optional<SongEntityDB> &row = rows.value(0);
    if (row && row->data()) {
        countUses<SongEntityDB>(*db()->song, {pid});
        co_return *row->data();
    }
    // A row that exists but cannot be read gives nothing even for a local playlist; reported as
    // empty, it could later be saved that way and lose its songs.
    if (row || !local)
        co_return std::nullopt;
    const QList<std::optional<PlaylistEntityDB>> records = co_await db()->playlist->gets(pid);
    if (!records.value(0))
        co_return std::nullopt;
    co_return QList<SongEntity_c>();
}

// --- loads ----------------------------------------------------------------------------------

QCoro::Task<std::optional<QList<qint64>>> PlaylistUserLists::loadPids(QString path, qint64 cacheRow, QString failText,
                                                                      MyLoadPlain_e loadPlain)
{
    // Hands back the task of the load without being a coroutine itself. The lambdas capture by
    // value because they can run after this call has returned and its parameters are gone.
    return MyLoadPlain_c::inline_loadValue<QList<qint64>>(
        [this, cacheRow] { return pidsByCache(cacheRow); },
        [this, path, cacheRow, failText](MyObj_c<bool> *unreachable) { return pidsByNet(path, cacheRow, failText, unreachable); },
        loadPlain);
}

// Needs two answers under the same plan: the id list, which gives the order, and the records. If
// either is missing, the list shown so far stays untouched and the result is false.
QCoro::Task<bool> PlaylistUserLists::load_playList_create(MyLoadPlain_e loadPlain)
{
    if (!isSignedIn())
        co_return false;
    QPointer<PlaylistUserLists> self(this);
    const std::optional<QList<qint64>> pids = co_await loadPids(QStringLiteral("/api/playlist/get/create/list"), kIdCreatedPids,
                                                                QStringLiteral("加载创建的歌单失败"), loadPlain);
    if (!self || !pids)
        co_return false;
    std::optional<QList<PlaylistEntity_c>> records = co_await load_playlist_create_listInfo(loadPlain);
    if (!self || !records)
        co_return false;
    // One's own playlists are never marked as starred here, in line with starChange, which refuses
    // them.
    orderByPids(*records, *pids, [](PlaylistEntity_c &p) {
        p.songAvailable = false;
        p.islove = false;
        p.isstar = false;
    });
    set_lists_my(std::move(*records));
    logLoaded("load_playList_create", loadPlain, QStringLiteral("%1 playlists").arg(lists_my().size()));
    co_return true;
}

QCoro::Task<std::optional<QList<PlaylistEntity_c>>> PlaylistUserLists::createInfosByCache()
{
    // The record list of the created playlists is cached whole, as one JSON text in a settings
    // row, apart from the row of ids that gives their order.
    const QList<std::optional<SingletionEntityDB>> rows = co_await db()->singletion->gets(kIdCreatedInfos);
    const std::optional<SingletionEntityDB> &row = rows.value(0);
    if (!row || !row->info.data || row->info.data->isEmpty())
        co_return std::nullopt;
    countUses<SingletionEntityDB>(*db()->singletion, {kIdCreatedInfos});
    // Stands for the case that the text does not parse at all; when it parses but an item is no
    // playlist record, recordsFromJson reports through the same variable.
    QString error = QStringLiteral("not JSON");
    const ordered_json j = parseJsonOrDiscard(*row->info.data);
    std::optional<QList<PlaylistEntity_c>> records;
    if (!j.is_discarded())
        records = recordsFromJson(j, error);
    if (!records)
        mylog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{error}));
    co_return records;
}

QCoro::Task<std::optional<QList<PlaylistEntity_c>>> PlaylistUserLists::createInfosByNet(MyObj_c<bool> *unreachable)
{
    const QString path = QStringLiteral("/api/playlist/get/create/listInfo");
    const QString failText = QStringLiteral("加载创建的歌单失败");
    const QHash<qint64, QString> texts{{5000, failText}};
    const MyResponse_c env = co_await getEnvelope(path, texts);
    if (!env.isSuccess()) {
        markUnreachable(unreachable, env);
        co_return std::nullopt;
    }
    QString error;
    std::optional<QList<PlaylistEntity_c>> records = recordsFromJson(env.data, error);
    if (!records) {
        unreadableAnswer(path, failText, error);
        co_return std::nullopt;
    }
    // Reached only after the answer was read as records, so an unreadable one does not replace the
    // cached text. The data is stored as received, and createInfosByCache reads it with the same
    // recordsFromJson.
    detach(syncSetting(kIdCreatedInfos, dumpJson(env.data)), QStringLiteral("cache %1").arg(kIdCreatedInfos));
    co_return records;
}

QCoro::Task<std::optional<QList<PlaylistEntity_c>>> PlaylistUserLists::load_playlist_create_listInfo(MyLoadPlain_e loadPlain)
{
    return MyLoadPlain_c::inline_loadValue<QList<PlaylistEntity_c>>(
        [this] { return createInfosByCache(); },
        [this](MyObj_c<bool> *unreachable) { return createInfosByNet(unreachable); }, loadPlain);
}

QCoro::Task<bool> PlaylistUserLists::load_playlist_star(MyLoadPlain_e loadPlain)
{
    if (!isSignedIn())
        co_return false;
    QPointer<PlaylistUserLists> self(this);
    const std::optional<QList<qint64>> pids = co_await loadPids(QStringLiteral("/api/playlist/get/star/list"), kIdStarPids,
                                                                QStringLiteral("加载收藏的歌单失败"), loadPlain);
    if (!self || !pids)
        co_return false;
    // The map must be replaced before the records are loaded, because load_lists_byPids takes each
    // star flag from it. Clearing first also drops playlists that are no longer starred.
    m_starMap.clear();
    for (qint64 pid : *pids)
        m_starMap.insert(pid, true);
    std::optional<QList<PlaylistEntity_c>> records = co_await load_lists_byPids(*pids, false, loadPlain);
    if (!self || !records)
        co_return false;
    // Set on the whole list, since orderByPids adjusts only records whose id it finds and leaves
    // the others at the tail as they came.
    for (PlaylistEntity_c &p : *records)
        p.isstar = true;
    set_lists_star(std::move(*records));
    // The playing playlist may have gained or lost its star with the new map.
    resetSlistStar();
    logLoaded("load_playlist_star", loadPlain, QStringLiteral("%1 playlists").arg(lists_star().size()));
    co_return true;
}

QCoro::Task<std::optional<QList<PlaylistEntity_c>>> PlaylistUserLists::load_lists_byPids(QList<qint64> pids, bool limit_state,
                                                                                        MyLoadPlain_e loadPlain)
{
    // Without ids there is nothing to look up, and the service has a failure code, 4010, for a
    // request that names none. An empty list is a success here, so a user who stars nothing gets
    // an empty list and not a failed load.
    if (pids.isEmpty())
        co_return QList<PlaylistEntity_c>();
    QPointer<PlaylistUserLists> self(this);
    // Lambdas with captures are made outside the co_await: GCC 12 destroys such temporaries of a
    // co_await expression twice.
    QCoro::Task<std::optional<QList<PlaylistEntity_c>>> load = MyLoadPlain_c::inline_loadValue<QList<PlaylistEntity_c>>(
        [this, pids] { return listsByCache(pids); },
        [this, pids, limit_state](MyObj_c<bool> *unreachable) { return listsByNet(pids, limit_state, unreachable); },
        loadPlain);
    std::optional<QList<PlaylistEntity_c>> records = co_await std::move(load);
    if (!self || !records)
        co_return std::nullopt;
    // These flags are set by the client, so whatever the service or an old cache row carried is
    // overwritten. The star flag comes from m_starMap, which therefore has to be current before
    // this load.
    orderByPids(*records, pids, [this](PlaylistEntity_c &p) {
        p.songAvailable = false;
        p.islove = false;
        p.isstar = isStarPlaylist(p.pid);
    });
    co_return records;
}

// Fills the songs of the caller's playlist after a wait, so the referenced object has to live
// until the task is done. When the load fails it keeps the songs it had.
QCoro::Task<std::optional<QList<SongEntity_c>>> PlaylistUserLists::load_playList_song(PlaylistEntity_c &playlist,
                                                                                      MyLoadPlain_e loadPlain)
{
    if (playlist.state != 200) {
        MyPopup::showSWinToast(QStringLiteral("不允许访问该歌单内容"));
        co_return std::nullopt;
    }
    // Both halves work from this copy, so a change the caller makes to playlist during the wait
    // does not alter the request or the cache row it is stored under.
    const PlaylistEntity_c header = playlist;
    // Type 101 is the local kind, for which songsByCache may answer with an empty list; for other
    // types a missing song row means the songs are not known.
    QCoro::Task<std::optional<QList<SongEntity_c>>> load = MyLoadPlain_c::inline_loadValue<QList<SongEntity_c>>(
        [this, pid = header.pid, local = header.type == 101] { return songsByCache(pid, local); },
        [this, header](MyObj_c<bool> *unreachable) { return songsByNet(header, unreachable); }, loadPlain);
    std::optional<QList<SongEntity_c>> songs = co_await std::move(load);
    if (!songs)
        co_return std::nullopt;
    playlist.setSongs(*songs);
    co_return songs;
}

// --- sign-in and sign-out -------------------------------------------------------------------

QCoro::Task<> PlaylistUserLists::signIn_todo(bool isInitApp)
{
    // Shows the cached lists first and refreshes them from the service afterwards. The task ends
    // once the network loads have been started, so a caller that waits for it can count on the
    // cache having been tried but not on fresh lists.
    QPointer<PlaylistUserLists> self(this);
    PlaylistFavory *favory = m_store->favory();
    // Started together (each runs to its first wait here), then waited for one by one.
    QCoro::Task<bool> favoryLoad = favory->load_playlist_favory(MyLoadPlain_e::OnlyCache);
    QCoro::Task<bool> starLoad = load_playlist_star(MyLoadPlain_e::OnlyCache);
    QCoro::Task<bool> createLoad = load_playList_create(MyLoadPlain_e::OnlyCache);
    co_await std::move(favoryLoad);
    co_await std::move(starLoad);
    co_await std::move(createLoad);
    if (!self)
        co_return;
    // Needed although the star load does the same at its end, because a load that finds no cache
    // returns before it gets there.
    resetSlistStar();
    // The offline setting holds back the service only at program start; a sign-in made later
    // refreshes the lists regardless of it.
    if (isInitApp && MyStoreRegistry::has<SettingStore>() && GlobalStore::setting_s()->offlineInitApp())
        co_return;
    detach(favory->load_playlist_favory(MyLoadPlain_e::OnlyNet), QStringLiteral("load_playlist_favory"));
    detach(load_playlist_star(MyLoadPlain_e::OnlyNet), QStringLiteral("load_playlist_star"));
    detach(load_playList_create(MyLoadPlain_e::OnlyNet), QStringLiteral("load_playList_create"));
}

// Clears what is held in memory and touches no database row here. The current queue stays but
// loses its star and love marks, which belonged to the user.
void PlaylistUserLists::signOut_todo()
{
    set_lists_my({});
    set_lists_star({});
    m_store->favory()->set_list_favory(PlaylistEntity_c());
    m_starMap.clear();
    m_store->updateSlist([](PlaylistEntity_c &p) {
        p.isstar = false;
        p.islove = false;
    });
}

// --- changes on the service -----------------------------------------------------------------

QCoro::Task<qint64> PlaylistUserLists::postChange(QString path, QList<std::pair<QString, QString>> query,
                                                  QHash<qint64, QString> texts, std::optional<QByteArray> jsonBody)
{
    MyNetResp resp;
    if (jsonBody) {
        MyNetPostJsonOpt opt{.data = *jsonBody, .errTipObj = tipTable(texts), .queryParameters = std::move(query)};
        resp = co_await MyNet_c::to()->myPost_json(std::move(path), std::move(opt));
    } else {
        MyNetPostOpt opt{.errTipObj = tipTable(texts), .queryParameters = std::move(query)};
        resp = co_await MyNet_c::to()->myPost(std::move(path), std::move(opt));
    }
    co_return MyResponse_c::fromResp(resp).code;
}

QCoro::Task<bool> PlaylistUserLists::post_createlist(PlaylistEntity_c playlist, MyObj_c<bool> *unreachable)
{
    QCoro::Task<qint64> change = postChange(QStringLiteral("/api/playlist/add/create/list"),
                                            {{QStringLiteral("name"), playlist.name},
                                             {QStringLiteral("access"), QString::number(playlist.access)},
                                             {QStringLiteral("icon"), playlist.icon.toString()},
                                             {QStringLiteral("passwd"), playlist.passwd},
                                             {QStringLiteral("depict"), playlist.depict}},
                                            {{4010, QStringLiteral("缺少输入创建歌单所需信息")},
                                             {4011, QStringLiteral("输入信息有误，歌单创建失败")},
                                             {5000, QStringLiteral("歌单创建失败")}});
    const qint64 code = co_await std::move(change);
    // Lets the caller tell a service that could not be reached (-1) from one that refused the
    // playlist; the bool result is false for both.
    if (unreachable)
        unreachable->value = code == -1;
    co_return isSuccessCode(code);
}

// Sends the whole header, not just what changed, so playlist has to be complete: a depict left
// empty goes out as an empty text. The held lists are not reloaded here.
QCoro::Task<bool> PlaylistUserLists::post_editList(PlaylistEntity_c playlist)
{
    QCoro::Task<qint64> change = postChange(QStringLiteral("/api/playlist/set/list"),
                                            {{QStringLiteral("pid"), QString::number(playlist.pid)},
                                             {QStringLiteral("name"), playlist.name},
                                             {QStringLiteral("icon"), playlist.icon.toString()},
                                             {QStringLiteral("access"), QString::number(playlist.access)},
                                             {QStringLiteral("depict"), playlist.depict},
                                             {QStringLiteral("passwd"), playlist.passwd}},
                                            {{4010, QStringLiteral("缺少歌单ID或输入信息")},
                                             {4001, QStringLiteral("没有权限修改该歌单信息")},
                                             {4011, QStringLiteral("歌单信息修改失败")}});
    const qint64 code = co_await std::move(change);
    co_return isSuccessCode(code);
}

QCoro::Task<bool> PlaylistUserLists::post_removelist(PlaylistEntity_c playlist)
{
    // Chooses the route: one's own playlist is deleted, another user's only loses its star. The
    // sign-in check matters because signedInUid gives -1 when nobody is signed in, which would
    // match a record whose uid is -1.
    const bool own = isSignedIn() && playlist.uid == signedInUid();
    QPointer<PlaylistUserLists> self(this);
    QCoro::Task<qint64> change = postChange(own ? QStringLiteral("/api/playlist/remove/create/list")
                                                : QStringLiteral("/api/playlist/remove/star/list"),
                                            {{QStringLiteral("pid"), QString::number(playlist.pid)}},
                                            {{4010, QStringLiteral("缺少希望删除的歌单ID")},
                                             {4013, QStringLiteral("已收藏该歌单")}});
    const qint64 code = co_await std::move(change);
    // Reloads whatever the code was, so after a refusal the shown list goes back to what the
    // service holds. The reload is detached and may still be running when the result arrives.
    if (self) {
        if (own)
            detach(load_playList_create(), QStringLiteral("load_playList_create"));
        else
            detach(load_playlist_star(), QStringLiteral("load_playlist_star"));
    }
    co_return isSuccessCode(code);
}

// Sends the complete id list in its new order as the JSON body, with no query; 9, 5, 7 puts
// playlist 9 first. The shown lists are not reordered here.
QCoro::Task<bool> PlaylistUserLists::postOrder(QString path, QList<qint64> pids)
{
    QCoro::Task<qint64> change = postChange(std::move(path), {},
                                            {{4010, QStringLiteral("缺少歌单ID")}, {4011, QStringLiteral("歌单重排序失败")}},
                                            pidListText(pids).toUtf8());
    const qint64 code = co_await std::move(change);
    co_return isSuccessCode(code);
}

QCoro::Task<bool> PlaylistUserLists::post_setCreatedLists(QList<qint64> pids)
{
    return postOrder(QStringLiteral("/api/playlist/order/create/list"), std::move(pids));
}

QCoro::Task<bool> PlaylistUserLists::post_setStarLists(QList<qint64> pids)
{
    return postOrder(QStringLiteral("/api/playlist/order/star/list"), std::move(pids));
}

QCoro::Task<bool> PlaylistUserLists::starChange(PlaylistEntity_c playlist, bool star)
{
    // No id, nobody signed in or one's own playlist: refused without a word.
    if (playlist.pid < 0 || !isSignedIn() || playlist.uid == signedInUid())
        co_return false;
    QPointer<PlaylistUserLists> self(this);
    QCoro::Task<qint64> change =
        star ? postChange(QStringLiteral("/api/playlist/add/star/list"), {{QStringLiteral("pid"), QString::number(playlist.pid)}},
                          {{4010, QStringLiteral("缺少歌单ID")}, {4011, QStringLiteral("收藏失败")}, {4013, QStringLiteral("收藏成功")}})
             : postChange(QStringLiteral("/api/playlist/remove/star/list"), {{QStringLiteral("pid"), QString::number(playlist.pid)}},
                          {{4010, QStringLiteral("缺少歌单ID")}, {4011, QStringLiteral("取消收藏失败")}, {4013, QStringLiteral("已取消收藏")}});
    const qint64 code = co_await std::move(change);
    // Without this case, starring a playlist that is starred already would look like a failure,
    // although the wanted state is there.
    const bool ok = isSuccessCode(code) || (star && code == 4013);   // 4013: starred already
    // Updates the map at once, so isStarPlaylist is right before any reload; post_removeStarList
    // with reload false has no other update. On failure the map keeps its old entry.
    if (ok && self)
        m_starMap.insert(playlist.pid, star);
    co_return ok;
}

QCoro::Task<bool> PlaylistUserLists::post_addStarList(PlaylistEntity_c playlist)
{
    QPointer<PlaylistUserLists> self(this);
    const bool ok = co_await starChange(std::move(playlist), true);
    // Runs after a refusal too, and is waited for, so the starred list has been refreshed or the
    // refresh has failed when the caller gets the result.
    if (self)
        co_await load_playlist_star();
    co_return ok;
}

QCoro::Task<bool> PlaylistUserLists::post_removeStarList(PlaylistEntity_c playlist, bool reload)
{
    QPointer<PlaylistUserLists> self(this);
    const bool ok = co_await starChange(std::move(playlist), false);
    // With reload false only the star map changes, and the shown list keeps the playlist until a
    // later star load.
    if (reload && self)
        co_await load_playlist_star();
    co_return ok;
}

// Replaces the song list on the service with playlist.song as a whole. The songs have to be loaded
// into playlist beforehand, since one that is missing there is missing from what is sent.
QCoro::Task<bool> PlaylistUserLists::post_setSong(PlaylistEntity_c playlist)
{
    QPointer<PlaylistUserLists> self(this);
    QCoro::Task<qint64> change = postChange(QStringLiteral("/api/playlist/set/list/songs"),
                                            {{QStringLiteral("pid"), QString::number(playlist.pid)}},
                                            {{4010, QStringLiteral("缺少希望修改的歌单ID或歌曲列表")},
                                             {4011, QStringLiteral("输入信息有误，修改失败")}},
                                            QByteArray::fromStdString(SongEntity_c::listToUtf8(playlist.song)));
    const qint64 code = co_await std::move(change);
    const bool ok = isSuccessCode(code);
    // The favourites are held as a copy of their own, so they take the new songs here, and only
    // after the service accepted them. The id is compared before playlist is moved from.
    if (ok && self && playlist.pid == m_store->favory()->pid())
        m_store->favory()->set_list_favory(std::move(playlist));
    co_return ok;
}

std::optional<ordered_json> PlaylistUserLists::recordJsonFromQml(const QVariant &value)
{
    QVariant v = value;
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    // Stays null for a value that is neither text nor map, so the object test below turns it away.
    // That test also refuses text that does not parse and text such as "[1]", which is valid JSON
    // but no record.
    ordered_json j;
    if (v.typeId() == QMetaType::QString)
        j = parseJsonOrDiscard(v.toString());
    else if (v.typeId() == QMetaType::QVariantMap)
        j = parseJsonOrDiscard(QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact)));
    if (!j.is_object())
        return std::nullopt;
    return j;
}

// An absent argument stands for the current queue, taken without its songs because the star
// changes need only the header. A value that is present but unreadable gives nothing and does not
// fall back to the queue.
std::optional<PlaylistEntity_c> PlaylistUserLists::playlistFromQml(const QVariant &playlist) const
{
    if (!playlist.isValid() || playlist.isNull())
        return m_store->slist().copyWith(QList<SongEntity_c>());
    // Reading the record can throw, and this is called directly from the QML-facing overloads, so
    // the exception is logged here and turned into nothing.
    try {
        if (const std::optional<ordered_json> j = recordJsonFromQml(playlist))
            return PlaylistEntity_c::fromJson(*j);
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("playlist from QML"), QStringList{QString::fromUtf8(e.what())}));
    }
    return std::nullopt;
}

MyQmlTask PlaylistUserLists::post_addStarList(const QVariant &playlist)
{
    if (std::optional<PlaylistEntity_c> p = playlistFromQml(playlist))
        return post_addStarList(std::move(*p));
    // An unreadable argument still gives a task, one that finishes with false, so the QML side
    // handles it like a refused change. The lambda captures nothing, so the coroutine does not
    // depend on the closure, which is gone after this statement.
    return []() -> QCoro::Task<bool> { co_return false; }();
}

MyQmlTask PlaylistUserLists::post_removeStarList(const QVariant &playlist, bool reload)
{
    if (std::optional<PlaylistEntity_c> p = playlistFromQml(playlist))
        return post_removeStarList(std::move(*p), reload);
    return []() -> QCoro::Task<bool> { co_return false; }();
}

// --- listen reports and search --------------------------------------------------------------

bool PlaylistUserLists::addListenTimerRunning() const
{
    // An unset start means no report was begun yet. The window is half open: a report exactly
    // addListenMs after the last start is allowed.
    return m_addListenStarted && listenClock() - *m_addListenStarted < addListenMs;
}

QCoro::Task<bool> PlaylistUserLists::post_playlist_addListen(PlaylistEntity_c playlist, QString src)
{
    if (addListenTimerRunning())
        co_return false;
    // Started before the request: a second song ending during a slow request sends nothing.
    m_addListenStarted = listenClock();
    // The window has begun by now, so a playlist that is not reported takes it up as well. An id
    // of 0 is refused here along with the negative ones.
    if (playlist.pid <= 0 || !isSignedIn())
        co_return false;
    QPointer<PlaylistUserLists> self(this);
    // Reports are sent in the background of playing, so a failure shows no message to the user and
    // comes back only as false.
    MyNetPostJsonOpt opt{.data = src.toUtf8(),
                         .doErrTip = false,
                         .queryParameters = {{QStringLiteral("pid"), QString::number(playlist.pid)}}};
    const MyNetResp resp = co_await MyNet_c::to()->myPost_json(QStringLiteral("/api/playlist/add/listen/list"), std::move(opt));
    const bool ok = MyResponse_c::fromResp(resp).isSuccess();
    // The user may have changed to another playlist during the request; the count goes up only if
    // the reported one is still the current queue.
    if (ok && self && m_store->slist().pid == playlist.pid)
        m_store->updateSlist([](PlaylistEntity_c &p) { ++p.listen; });
    co_return ok;
}

QCoro::Task<std::optional<QList<PlaylistEntity_c>>> PlaylistUserLists::load_search(QString text)
{
    QPointer<PlaylistUserLists> self(this);
    const QHash<qint64, QString> texts{{4010, QStringLiteral("未输入搜索内容")},
                                       {4011, QStringLiteral("输入信息有误，搜索失败")}};
    MyQuery query{{QStringLiteral("str"), text}};
    const MyResponse_c env = co_await getEnvelope(QStringLiteral("/api/search/list"), texts, std::move(query));
    if (!self || !env.isSuccess({.checkDataNotEmpty = true}))
        co_return std::nullopt;
    QList<qint64> pids;
    // A text that is itself a number is also tried as a playlist id, ahead of the hits: searching
    // for 42 puts playlist 42 first if it exists. Negative numbers are left to the service's
    // search alone.
    if (const std::optional<qint64> id = MyParse_c::tryParseInt(text); id && *id >= 0)
        pids << *id;
    pids << MyParse_c::parseListItemToInt(env.data);
    // No hit is an empty result, while nothing means the search itself failed.
    if (pids.isEmpty())
        co_return QList<PlaylistEntity_c>();
    // The search gives ids only; this load fetches the records, puts them in the order of the hits
    // and marks those the user has starred.
    co_return co_await load_lists_byPids(pids);
}
