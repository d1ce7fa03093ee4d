/*
 * Loads the favourites playlist, keeps a lookup of its songs for marking, and sends edits of it to
 * the service. A load goes from the playlist id to its record and then its songs, and offers the
 * result to setLoaded; an edit makes sure the songs are held, changes a copy, has it sent and then
 * starts a reload. Every replacement of the held list passes through setHeld, which swaps list,
 * marks and tick together. Ticks taken when a load begins decide which result is newer. Coroutines
 * that use members after an await check a QPointer first, because the object may be gone by then.
 */
#include "PlaylistFavory.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyNet_c.h"
#include "MyParse_c.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "PlaylistStore.h"

#include <QPointer>

namespace {

const MyLogger &mylog() { return PlaylistStore::mylog(); }

DataBaseStore *db() { return GlobalStore::database_s(); }

QCoro::Task<bool> refused() { co_return false; }

// The favourites' id as the service or the cache gives it: a number or a text of one.
std::optional<qint64> pidOf(const ordered_json &data)
{
    // Only whole numbers and numeric texts are accepted; a fraction, an object or null falls
    // through to nullopt.
    if (data.is_number_integer())
        return data.get<qint64>();
    if (data.is_string())
        return MyParse_c::tryParseInt(fromStd(data.get<std::string>()));
    return std::nullopt;
}

// A free function without `this`: pidByNet detaches it, so it may still be running when the
// PlaylistFavory is gone.
QCoro::Task<> syncFavoryPid(qint64 pid)
{
    SingletionEntityDB row = co_await SingletionEntityDB::syncGetDB(QString::number(pid), PlaylistUserLists::kIdFavoryPid,
                                                                    &db()->singletion.get());
    co_await db()->singletion->sets(row);
}

} // namespace

PlaylistFavory::PlaylistFavory(PlaylistStore *store)
    : QObject(store)
    , m_store(store)
{
    connect(store, &PlaylistStore::ssongChanged, this, &PlaylistFavory::ssongIsFavoryChanged);
}

QString PlaylistFavory::favoryKey(const SongEntity_c &song)
{
    // Order counts: sources a, b and sources b, a give different keys. Songs without any source
    // all share the key of the empty array.
    ordered_json list = ordered_json::array();
    for (const QString &src : song.audioToJson())
        list.push_back(toStd(src));
    return dumpJson(list);
}

bool PlaylistFavory::ssongIsFavory() const
{
    return isFavorySong(m_store->ssong());
}

void PlaylistFavory::set_list_favory(PlaylistEntity_c playlist)
{
    // The fresh tick is higher than that of any load already under way. If a load began at tick 3
    // and this sets tick 4, the load's result fails the test 3 < 4 in setLoaded and is dropped.
    setHeld(std::move(playlist), ++m_ticks);
}

bool PlaylistFavory::setLoaded(PlaylistEntity_c playlist, quint64 begun)
{
    // An edit's answer, a sign-out or a later load came meanwhile: what this load read may
    // be older than the favourites held (a removed song would be marked again).
    if (begun < m_heldTick)
        return false;
    // The list is held under the tick at which its load began, not the current count, so a load
    // begun later can still replace it. With loads 1 and 2, result 2 replaces 1 when it comes
    // second, but 1 is refused once 2 is held.
    setHeld(std::move(playlist), begun);
    return true;
}

void PlaylistFavory::setHeld(PlaylistEntity_c playlist, quint64 tick)
{
    m_heldTick = tick;
    m_list = std::move(playlist);
    m_list.type = 100;
    // List and marks must both be complete before the signals below, as their receivers read them
    // at once. Duplicate songs collapse into one mark, so the map can be smaller than the list.
    m_songMap.clear();
    for (const SongEntity_c &song : m_list.song)
        m_songMap.insert(favoryKey(song), true);
    emit changed();
    emit ssongIsFavoryChanged();
    m_store->update();
}

QCoro::Task<std::optional<qint64>> PlaylistFavory::pidByCache()
{
    const QList<std::optional<SingletionEntityDB>> rows = co_await db()->singletion->gets(PlaylistUserLists::kIdFavoryPid);
    // value(0) gives nullopt for an empty result instead of failing, and the const reference keeps
    // that returned temporary alive.
    const std::optional<SingletionEntityDB> &row = rows.value(0);
    if (!row || !row->info.data || row->info.data->isEmpty())
        co_return std::nullopt;
    const QList<qint64> ids{PlaylistUserLists::kIdFavoryPid};
    PlaylistUserLists::cacheRead(QStringLiteral("SingletionDB"), ids, db()->singletion->addUses(ids));
    co_return MyParse_c::tryParseInt(*row->info.data);
}

QCoro::Task<std::optional<qint64>> PlaylistFavory::pidByNet(MyObj_c<bool> *unreachable)
{
    const QString failText = QStringLiteral("加载 最喜欢的音乐 时失败");
    MyErrTipStr_c texts;
    texts.addAll({{5000, failText}});
    MyNetGetOpt opt{.errTipObj = std::move(texts)};
    const MyNetResp resp = co_await MyNet_c::to()->myGet(QStringLiteral("/api/playlist/get/favory/pid"), true, std::move(opt));
    const MyResponse_c env = MyResponse_c::fromResp(resp);
    if (!env.isSuccess({.checkDataNotEmpty = true})) {
        // The caller may pass null. Code -1 alone counts as unreachable; any other failure writes
        // false.
        if (unreachable)
            unreachable->value = env.code == -1;
        co_return std::nullopt;
    }
    // The service answered: an id that does not read fails without falling back.
    const std::optional<qint64> pid = pidOf(env.data);
    if (!pid) {
        mylog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{QStringLiteral("the favourites' id is no integer")}));
        MyPopup::showSWinToast(failText);
        co_return std::nullopt;
    }
    // Not waited for: the id is returned at once, whether or not the cache write succeeds.
    myDetach(syncFavoryPid(*pid), QStringLiteral("cache the favourites' id"), mylog());
    co_return pid;
}

QCoro::Task<bool> PlaylistFavory::load_playlist_favory(MyLoadPlain_e loadPlain)
{
    if (!PlaylistUserLists::isSignedIn())
        co_return false;
    QPointer<PlaylistFavory> self(this);
    // Taken before the first await, so that whatever is set while this load waits counts as newer.
    const quint64 begun = ++m_ticks;
    QCoro::Task<std::optional<qint64>> load = MyLoadPlain_c::inline_loadValue<qint64>(
        [this] { return pidByCache(); }, [this](MyObj_c<bool> *unreachable) { return pidByNet(unreachable); }, loadPlain);
    const std::optional<qint64> pid = co_await std::move(load);
    if (!self || !pid)
        co_return false;
    const QList<qint64> pids{*pid};
    const std::optional<QList<PlaylistEntity_c>> records = co_await m_store->userLists()->load_lists_byPids(pids, true, loadPlain);
    if (!self || !records || records->size() != 1)
        co_return false;
    // `list` is what gets held and what the marks are built from; the returned `songs` only tells
    // whether the fetch succeeded.
    PlaylistEntity_c list = records->first();
    const std::optional<QList<SongEntity_c>> songs = co_await m_store->load_playList_song(list, loadPlain);
    // Without its songs the favourites stay as they were: the marks must not vanish because a
    // song list could not be fetched.
    if (!self || !songs)
        co_return false;
    // Newer favourites are held: they stay, and they count as loaded.
    if (!setLoaded(std::move(list), begun))
        co_return true;
    // Reads m_list because `list` has been moved from.
    mylog().info(MyLogItem(QStringLiteral("load_playlist_favory"), QStringList{QString::number(m_list.pid),
                                                                               QStringLiteral("%1 songs").arg(m_list.song.size())}));
    co_return true;
}

QCoro::Task<bool> PlaylistFavory::ensureSongs()
{
    if (!PlaylistUserLists::isSignedIn())
        co_return false;
    if (m_list.songAvailable)
        co_return true;
    QPointer<PlaylistFavory> self(this);
    // The songs are loaded into a copy, so m_list stays unchanged while the coroutine waits.
    PlaylistEntity_c list = m_list;
    const quint64 begun = ++m_ticks;
    const std::optional<QList<SongEntity_c>> songs = co_await m_store->load_playList_song(list);
    if (!self || !songs)
        co_return false;
    // Only while the favourites are still the same playlist.
    if (list.pid == m_list.pid)
        setLoaded(std::move(list), begun);
    co_return true;
}

QCoro::Task<bool> PlaylistFavory::sendEdited(PlaylistEntity_c edited)
{
    QPointer<PlaylistFavory> self(this);
    // On success the edited list becomes the favourites (post_setSong); the reload follows in
    // every case.
    const bool ok = co_await m_store->userLists()->post_setSong(std::move(edited));
    // Begun after the answer, the reload has a newer tick than the edited list and may replace it.
    if (self)
        myDetach(load_playlist_favory(), QStringLiteral("load_playlist_favory"), mylog());
    co_return ok;
}

QCoro::Task<bool> PlaylistFavory::list_favory_addSong(SongEntity_c song)
{
    QPointer<PlaylistFavory> self(this);
    // The whole song list is sent, so an edit must start from the loaded songs: without them the
    // new list would hold the added song alone.
    if (!co_await ensureSongs() || !self)
        co_return false;
    PlaylistEntity_c edited = m_list;
    edited.prevSong(song);
    co_return co_await sendEdited(std::move(edited));
}

QCoro::Task<bool> PlaylistFavory::list_favory_removeSong(SongEntity_c song)
{
    QPointer<PlaylistFavory> self(this);
    if (!co_await ensureSongs() || !self)
        co_return false;
    PlaylistEntity_c edited = m_list;
    const QString key = favoryKey(song);
    bool removed = false;
    // Walking backwards keeps the indexes still to be visited valid after a removal. Removing A
    // from A, B, A drops index 2, keeps 1, drops 0 and leaves B. Comparing the source counts first
    // avoids building a JSON key for songs that cannot match.
    for (qsizetype i = edited.song.size() - 1; i >= 0; --i) {
        if (edited.song[i].audio.size() == song.audio.size() && favoryKey(edited.song[i]) == key) {
            edited.song.removeAt(i);
            removed = true;
        }
    }
    if (!removed)
        co_return true;
    // removeAt does not touch the separate count, which has to agree with the list that is sent.
    edited.song_num = edited.song.size();
    co_return co_await sendEdited(std::move(edited));
}

std::optional<SongEntity_c> PlaylistFavory::songFromQml(const QVariant &song) const
{
    if (!song.isValid() || song.isNull())
        return m_store->ssong();
    // A malformed record can throw while it is decoded; it is logged here and becomes "no song",
    // so no exception reaches QML.
    try {
        if (const std::optional<ordered_json> j = PlaylistUserLists::recordJsonFromQml(song))
            return SongEntity_c::fromJson(*j);
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("song from QML"), QStringList{QString::fromUtf8(e.what())}));
    }
    return std::nullopt;
}

MyQmlTask PlaylistFavory::list_favory_addSong(const QVariant &song)
{
    // The parameter type of editFromQml selects the overload taking a SongEntity_c, not this one.
    return editFromQml(song, &PlaylistFavory::list_favory_addSong);
}

MyQmlTask PlaylistFavory::list_favory_removeSong(const QVariant &song)
{
    return editFromQml(song, &PlaylistFavory::list_favory_removeSong);
}

MyQmlTask PlaylistFavory::editFromQml(const QVariant &song, QCoro::Task<bool> (PlaylistFavory::*edit)(SongEntity_c))
{
    if (std::optional<SongEntity_c> s = songFromQml(song))
        return (this->*edit)(std::move(*s));
    // An unreadable song still gives QML a promise, one that yields false.
    return refused();
}

bool PlaylistFavory::isFavorySong(const QVariant &song) const
{
    const std::optional<SongEntity_c> s = songFromQml(song);
    // An unreadable song counts as not being a favourite.
    return s && isFavorySong(*s);
}
