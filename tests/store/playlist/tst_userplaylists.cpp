// The user's playlists loaded from the fake playlist service and the database: every load by
// every plan against the service's answers, the cache rows they write and count, the order by
// pid lists, the password of protected playlists, and what a sign-in and a sign-out do.
#include "PlaylistTestSupport.h"

#include "MyViewStr.h"
#include "UserEntity.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using Mode = FakePlaylistService::Mode;

// Checks how the loads of a user's playlists choose between a scripted service and seeded database
// rows, and what each load leaves in both. One PlaylistRun is shared by the slots: it is wiped and
// opened before a test and closed after it, and the tests reach the stores, the service model, the
// toasts and the stored rows through it. The large data-driven test turns a load's name into its
// call, its shown names and its cache text through string-keyed helpers; the later slots script
// single cases. Rows are written without the load waiting for them, so expected writes are polled,
// while an expected absence is checked after a settle.
Q_DECLARE_METATYPE(MyLoadPlain_e)
Q_DECLARE_METATYPE(FakePlaylistService::Mode)

namespace {

// The expected request lists are built from these paths and compared with the recorded routes as
// whole lists, so both the path and the order of the requests count.
const QString routeCreate = u"/api/playlist/get/create/list"_s;
const QString routeCreateInfo = u"/api/playlist/get/create/listInfo"_s;
const QString routeStar = u"/api/playlist/get/star/list"_s;
const QString routeByPids = u"/api/playlist/get/list/bypids"_s;
const QString routeFavory = u"/api/playlist/get/favory/pid"_s;
const QString routeSongs = u"/api/playlist/get/list/songs"_s;
// The toast of a request that got no usable answer. It appears once per such request, also when
// the load then succeeds from the cache.
const QString unknownNetErr = u"未知网络错误"_s;

// A missing row and a row whose data does not read both give "(none)". A readable row with no
// songs gives an empty list instead, so the two cases stay apart in a comparison.
QStringList songRowNames(const std::optional<SongEntityDB> &row)
{
    return row && row->data() ? pl::names(*row->data()) : QStringList{u"(none)"_s};
}

// As with the song rows, "(none)" stands for a missing row as well as for one whose data cannot be
// read.
QString playlistRowName(const std::optional<PlaylistEntityDB> &row)
{
    return row && row->data() ? row->data()->name : u"(none)"_s;
}

} // namespace

class TestUserPlaylists : public QObject {
    Q_OBJECT

    PlaylistRun run;

    // What a load leaves in the cache, as text: the service's data or the seeded cache.
    QString cacheState(const QString &load) const
    {
        // The created playlists are judged by the stored pid list itself, as raw text, so the
        // order of the pids is part of the comparison.
        if (load == u"created")
            return run.stored(PlaylistUserLists::kIdCreatedPids).value_or(u"(none)"_s);
        if (load == u"starred")
            return playlistRowName(run.playlistRow(pl::listC));
        // Both rows are joined into one text, because the seeded cache knows only one of them:
        // "(none),cached C" before an answer, "A,C" after it.
        if (load == u"byPids")
            return playlistRowName(run.playlistRow(pl::listA)) + u',' + playlistRowName(run.playlistRow(pl::listC));
        if (load == u"favourites")
            return songRowNames(run.songRow(pl::favory7)).join(u',');
        // Any other load name lands here, which in the table is "songs": the song row of list A.
        return songRowNames(run.songRow(pl::listA)).join(u',');
    }
    static QString serviceCacheState(const QString &load)
    {
        // The expected text has no blank after the comma, since the stored JSON is compared
        // character by character.
        if (load == u"created")
            return u"[%1,%2]"_s.arg(pl::listA).arg(pl::listB);
        if (load == u"starred")
            return u"C"_s;
        if (load == u"byPids")
            return u"A,C"_s;
        if (load == u"favourites")
            return u"f1,f2"_s;
        return u"a1"_s;
    }
    static QString seededCacheState(const QString &load)
    {
        if (load == u"created")
            return u"[%1]"_s.arg(pl::listA);
        if (load == u"starred")
            return u"cached C"_s;
        if (load == u"byPids")
            return u"(none),cached C"_s;
        if (load == u"favourites")
            return u"cached f"_s;
        return u"cached a"_s;
    }
    // The use count and sync time of the row a load reads first.
    std::pair<qint64, std::optional<qint64>> mainRowStamps(const QString &load) const
    {
        // Stays empty when the row is missing, which gives a use count of -1 and no sync time,
        // values that a row's real stamps are not mistaken for.
        std::optional<MyEntityDBBase> info;
        if (load == u"created") {
            if (auto row = run.settingRow(PlaylistUserLists::kIdCreatedPids))
                info = row->info;
        } else if (load == u"starred") {
            if (auto row = run.settingRow(PlaylistUserLists::kIdStarPids))
                info = row->info;
        } else if (load == u"byPids") {
            // List C is taken because the seed holds no row for list A, so only C has stamps
            // before the load.
            if (auto row = run.playlistRow(pl::listC))
                info = row->info;
        } else if (load == u"favourites") {
            if (auto row = run.settingRow(PlaylistUserLists::kIdFavoryPid))
                info = row->info;
        } else if (auto row = run.songRow(pl::listA)) {
            info = row->info;
        }
        return info ? std::pair{info->useNum, info->syncTime} : std::pair{qint64(-1), std::optional<qint64>()};
    }

    // Runs a load; gives its result and the names it shows.
    std::pair<bool, QStringList> runLoad(const QString &load, MyLoadPlain_e plan, qint64 songsState = 200)
    {
        // The created, starred and favourite lists are read back from their stores after the call,
        // so a failed load shows whatever the store holds, which must be nothing in a new run.
        if (load == u"created") {
            const bool ok = dbWait(run.lists().load_playList_create(plan));
            return {ok, pl::names(run.lists().lists_my())};
        }
        if (load == u"starred") {
            const bool ok = dbWait(run.lists().load_playlist_star(plan));
            return {ok, pl::names(run.lists().lists_star())};
        }
        if (load == u"byPids") {
            // This load returns its records, so the names come from the result and not from a
            // store. No value means failure; an empty list would count as success.
            const auto got = dbWait(run.lists().load_lists_byPids({pl::listA, pl::listC}, true, plan));
            return {got.has_value(), got ? pl::names(*got) : QStringList()};
        }
        if (load == u"favourites") {
            const bool ok = dbWait(run.favory().load_playlist_favory(plan));
            return {ok, pl::names(run.favory().list_favory().song)};
        }
        // The record is the caller's own view of the playlist. Its state comes from the test row,
        // and its time is copied from the service's list because loads() later expects the song
        // row to be stamped with that same time.
        PlaylistEntity_c a = PlaylistRun::record(pl::listA, 7, u"A"_s);
        a.state = songsState;
        a.lasted_time = run.model->lists[pl::listA].lastedTime;
        const auto got = dbWait(run.queue->load_playList_song(a, plan));
        // A result alone is not enough: a load that returned songs without attaching them to its
        // argument is turned into a failure here, and the result check in loads() then stops the
        // test.
        if (got) {
            // The songs are attached to the playlist given.
            if (!a.songAvailable || pl::names(a.song) != pl::names(*got))
                return {false, {u"(not attached)"_s}};
        }
        return {got.has_value(), got ? pl::names(*got) : QStringList()};
    }

private slots:
    // The toasts are compared with Chinese literals, so the language must be set before the first
    // load and must not depend on the machine's locale.
    void initTestCase() { MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(u"zh_CN"_s)); }

    // Qt Test calls this before each data row too. Wiping comes before opening, so that no row
    // stored by the test before is there when the stores start.
    void init()
    {
        PlaylistRun::wipe();
        run.open();
    }
    void cleanup() { run.close(); }

    // Five loads times six combinations of plan and answer give 30 rows, and three rows for
    // refused song lists bring the table to 33. Each row names the source the data must come from,
    // which selects the cache checks in loads().
    void loads_data()
    {
        QTest::addColumn<QString>("load");
        QTest::addColumn<MyLoadPlain_e>("plan");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("from");   // "service", "cache" or "none"
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<QStringList>("routes");
        using P = MyLoadPlain_e;
        const QStringList none;
        struct LoadRow {
            QString load;
            QStringList service, cache;
            QStringList routes;        // asked by a load that the service answers
            QString failText;          // the 5000 toast
        };
        // The service and cache names differ on purpose, so the shown names tell which source was
        // used. For "byPids" the cache gives C alone, and a partly filled cache still counts as a
        // successful load.
        const QList<LoadRow> loads{
            {u"created"_s, {u"A"_s, u"B"_s}, {u"cached A"_s}, {routeCreate, routeCreateInfo}, u"加载创建的歌单失败"_s},
            {u"starred"_s, {u"C"_s}, {u"cached C"_s}, {routeStar, routeByPids}, u"加载收藏的歌单失败"_s},
            {u"byPids"_s, {u"A"_s, u"C"_s}, {u"cached C"_s}, {routeByPids}, u"服务器错误"_s},
            {u"favourites"_s, {u"f1"_s, u"f2"_s}, {u"cached f"_s}, {routeFavory, routeByPids, routeSongs},
             u"加载 最喜欢的音乐 时失败"_s},
            {u"songs"_s, {u"a1"_s}, {u"cached a"_s}, {routeSongs}, u"歌曲列表获取失败"_s},
        };
        for (const LoadRow &l : loads) {
            // Held in a local because addRow() gets a pointer into these bytes, which must stay
            // valid through the calls below.
            const QByteArray n = l.load.toUtf8();
            // Each request of the load falls back on its own: one toast per request.
            QStringList perRequest;
            // "created" has two routes and so two toasts, "favourites" three. In the fall-back
            // rows the load goes on after each failed request, so the counts match.
            for (qsizetype i = 0; i < l.routes.size(); ++i)
                perRequest << unknownNetErr;
            QTest::addRow("%s, net or cache, answered", n.data())
                << l.load << P::NetOrCache << u"ok"_s << true << u"service"_s << l.service << none << l.routes;
            // A refusal by the service is an answer, so the cache is not shown. Only the first
            // route is expected: the refused request ends the load before it can ask the next one.
            QTest::addRow("%s, net or cache, 5000: no fall-back", n.data())
                << l.load << P::NetOrCache << u"5000"_s << false << u"none"_s << none << QStringList{l.failText}
                << l.routes.mid(0, 1);
            // Nothing is recorded as asked, because an unreachable service sees no request. The
            // row for unreadable answers differs only there: those requests arrive and are listed.
            QTest::addRow("%s, net or cache, unreachable: the cache", n.data())
                << l.load << P::NetOrCache << u"unreachable"_s << true << u"cache"_s << l.cache
                << perRequest << none;
            QTest::addRow("%s, net or cache, unreadable answer: the cache", n.data())
                << l.load << P::NetOrCache << u"unreadable"_s << true << u"cache"_s << l.cache << perRequest << l.routes;
            // Without a fall-back the first failure ends the load, so there is one toast even for
            // a load of three requests.
            QTest::addRow("%s, only net, unreachable", n.data())
                << l.load << P::OnlyNet << u"unreachable"_s << false << u"none"_s << none << QStringList{unknownNetErr} << none;
            // The service would answer here. The empty route list therefore shows that the plan
            // kept the load from asking, not that asking failed.
            QTest::addRow("%s, only cache: no request", n.data())
                << l.load << P::OnlyCache << u"ok"_s << true << u"cache"_s << l.cache << none << none;
        }
        // The seeded songs exist, yet nothing may be shown: a deleted or locked playlist is a
        // refusal, and its cache row stays as it was.
        QTest::addRow("songs of a deleted playlist")
            << u"songs"_s << P::NetOrCache << u"deleted"_s << false << u"none"_s << none << QStringList{u"该歌单已被删除"_s}
            << QStringList{routeSongs};
        QTest::addRow("songs of a locked playlist")
            << u"songs"_s << P::NetOrCache << u"locked"_s << false << u"none"_s << none << QStringList{u"该歌单已被锁定"_s}
            << QStringList{routeSongs};
        // The state sits in the record handed to the load, not in the service's list, so the load
        // can refuse before it sends anything.
        QTest::addRow("songs of a playlist in state 400: no request")
            << u"songs"_s << P::NetOrCache << u"state400"_s << false << u"none"_s << none
            << QStringList{u"不允许访问该歌单内容"_s} << none;
    }
    void loads()
    {
        QFETCH(QString, load);
        QFETCH(MyLoadPlain_e, plan);
        QFETCH(QString, answer);
        QFETCH(bool, ok);
        QFETCH(QString, from);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, toasts);
        QFETCH(QStringList, routes);

        // Seeding comes first, then the stamps are read as the baseline for the use count and the
        // sync time, and only then is the service made to fail.
        run.seedCache();
        const auto [usesBefore, syncBefore] = mainRowStamps(load);
        // "ok" and "state400" match no branch and leave the service as it was; "state400" takes
        // effect through the argument of runLoad() below.
        if (answer == u"5000")
            run.model->setMode(Mode::Error5000);
        else if (answer == u"unreachable")
            run.model->setMode(Mode::Unreachable);
        else if (answer == u"unreadable")
            run.model->setMode(Mode::Unreadable);
        else if (answer == u"deleted")
            run.model->lists[pl::listA].deleted = true;
        else if (answer == u"locked")
            run.model->lists[pl::listA].locked = true;
        // Taken before the load starts, so a settings row stamped with the current time during the
        // load cannot be earlier than this.
        const qint64 before = MyEntityDBBase::now();

        const auto [result, names] = runLoad(load, plan, answer == u"state400" ? 400 : 200);
        QCOMPARE(result, ok);
        QCOMPARE(names, shown);
        QCOMPARE(run.toasts, toasts);
        QCOMPARE(run.model->routes(), routes);

        if (from == u"service") {
            // The answer replaced the cache, stamped with its sync time.
            QTRY_COMPARE_WITH_TIMEOUT(cacheState(load), serviceCacheState(load), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(mainRowStamps(load).second.has_value(), 5000);
            // Two kinds of stamp are checked: a settings row carries the moment it was written,
            // while a playlist or song row carries the service's own lastedTime.
            const qint64 sync = *mainRowStamps(load).second;
            if (load == u"created" || load == u"starred" || load == u"favourites")
                QVERIFY(sync >= before);   // settings rows: now
            else
                QCOMPARE(sync, run.model->lists[load == u"byPids" ? pl::listC : pl::listA].lastedTime);
        } else {
            // There is no change to poll for, so the test waits first; a write that came late
            // would otherwise go unnoticed. Neither a failure nor a cache read may move the sync
            // time.
            run.settle(200);
            QCOMPARE(cacheState(load), seededCacheState(load));
            QCOMPARE(mainRowStamps(load).second, syncBefore);
        }
        // A read of the cache counts one use of the row, and only then.
        QTRY_COMPARE_WITH_TIMEOUT(mainRowStamps(load).first, usesBefore + (from == u"cache" ? 1 : 0), 5000);
    }

    // The created playlists in the order of the pid list; records that no pid names come last,
    // and only the named ones lose their songs and marks.
    void createdInPidOrder()
    {
        // Each record arrives with all three flags set, so that a flag found false after the load
        // was cleared by the load and not merely left out by the service.
        auto rec = [](qint64 pid) {
            ordered_json j = ordered_json::parse(PlaylistRun::record(pid, 7, u"p%1"_s.arg(pid)).toJsonStr_noSong().toStdString());
            j["isstar"] = true;
            j["islove"] = true;
            j["songAvailable"] = true;
            return j;
        };
        // The list names 5, 3, 9 and the records come as 9, 5, 7. Pid 3 has no record and drops
        // out, 5 and 9 follow the list, and 7, named nowhere, goes last: 5, 9, 7.
        run.svc->on("GET", routeCreate, FakeReply::envelope(2000, ordered_json{5, 3, 9}));
        run.svc->on("GET", routeCreateInfo, FakeReply::envelope(2000, ordered_json{rec(9), rec(5), rec(7)}));
        // Attached before the load, so that the model's change signals are checked against its
        // rows while the list is being filled; a mismatch fails the test.
        QAbstractItemModelTester tester(run.lists().lists_myModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(dbWait(run.lists().load_playList_create()));
        QCOMPARE(pl::pids(run.lists().lists_my()), (QList<qint64>{5, 9, 7}));
        for (const PlaylistEntity_c &p : run.lists().lists_my()) {
            const bool named = p.pid != 7;
            QCOMPARE(p.isstar, !named);
            QCOMPARE(p.islove, !named);
            QCOMPARE(p.songAvailable, !named);
        }
        QCOMPARE(run.lists().lists_myModel()->rowCount(), 3);
        QCOMPARE(run.lists().lists_myModel()->data(run.lists().lists_myModel()->index(1), MyPlaylistListModel::PidRole).toLongLong(), 9);
    }

    // An empty list from the service is an answer: the last created or starred playlist went.
    void emptyListsAreAnswers()
    {
        // This first load puts C in the store and the cache, so the second one has something to
        // take away.
        QVERIFY(dbWait(run.lists().load_playlist_star()));
        QCOMPARE(run.lists().lists_star().size(), 1);
        run.model->users[7].starred.clear();
        // Cleared so that the routes checked below belong to the second load alone.
        run.model->clearRequests();
        QVERIFY(dbWait(run.lists().load_playlist_star()));
        QVERIFY(run.lists().lists_star().isEmpty());
        QVERIFY(!run.lists().isStarPlaylist(pl::listC));
        QCOMPARE(run.model->routes(), QStringList{routeStar});   // no request for records
        QTRY_COMPARE_WITH_TIMEOUT(run.stored(PlaylistUserLists::kIdStarPids), std::optional<QString>(u"[]"_s), 5000);
    }

    void loadsNeedASignIn()
    {
        // init() has already opened a run with a user, so it is closed and opened again without
        // one. The cache is seeded afterwards, because the refusals must hold even when there is
        // something to show.
        run.close();
        run.open(false);
        run.seedCache();
        // Reading the cache needs a user too, although it sends no request.
        QVERIFY(!dbWait(run.lists().load_playList_create(MyLoadPlain_e::OnlyCache)));
        QVERIFY(!dbWait(run.lists().load_playlist_star()));
        QVERIFY(!dbWait(run.favory().load_playlist_favory()));
        QVERIFY(run.lists().lists_my().isEmpty());
        QVERIFY(run.model->routes().isEmpty());
    }

    // "passwd" goes with the songs request only for another user's protected playlist.
    void passwdOfProtectedLists_data()
    {
        QTest::addColumn<qint64>("owner");
        QTest::addColumn<qint64>("access");
        QTest::addColumn<bool>("sent");
        // An access of 100 marks a protected list and 200 an open one. The record carries a
        // password in all three rows, so the owner and the access alone decide whether it is sent.
        QTest::addRow("another user's protected playlist") << qint64(8) << qint64(100) << true;
        QTest::addRow("one's own protected playlist") << qint64(7) << qint64(100) << false;
        QTest::addRow("another user's open playlist") << qint64(8) << qint64(200) << false;
    }
    void passwdOfProtectedLists()
    {
        QFETCH(qint64, owner);
        QFETCH(qint64, access);
        QFETCH(bool, sent);
        const qint64 pid = owner == 7 ? pl::listA : pl::listC;
        // The service's list and the record given to the load get the same access and password, so
        // the first request is accepted in every row.
        run.model->lists[pid].access = access;
        run.model->lists[pid].passwd = u"k3y9"_s;
        PlaylistEntity_c list = PlaylistRun::record(pid, owner, u"x"_s);
        list.access = access;
        list.passwd = u"k3y9"_s;
        QVERIFY(dbWait(run.queue->load_playList_song(list, MyLoadPlain_e::OnlyNet)).has_value());
        const QList<FakeRequest> asked = run.svc->requestsTo(routeSongs);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].query.hasQueryItem(u"passwd"_s), sent);
        if (sent)
            QCOMPARE(asked[0].query.queryItemValue(u"passwd"_s), u"k3y9"_s);
        // A refused request is logged with its address, the password masked.
        run.model->lists[pid].passwd = u"changed"_s;
        // The service's password has changed by now while the record still holds the old one, so a
        // request that depends on it is refused. Capturing starts here to cover that second
        // request.
        LogCapture logs(MyLogLevel::Info);
        const bool refused = owner != 7 && access == 100;
        QCOMPARE(dbWait(run.queue->load_playList_song(list, MyLoadPlain_e::OnlyNet)).has_value(), !refused);
        // Without a logged line for the route, the search for the password below would pass on an
        // empty log and prove nothing.
        if (refused)
            QVERIFY(!logs.lines().filter(u"list/songs"_s).isEmpty());
        for (const QString &line : logs.lines())
            QVERIFY2(!line.contains(u"k3y9"_s), qPrintable(line));
    }

    // A local playlist (type 101) takes its songs from the database alone.
    void localPlaylistSongsMakeNoRequest()
    {
        run.storeSongs(250, {u"l1"_s});
        PlaylistEntity_c local = PlaylistRun::record(250, 0, u"local"_s);
        local.type = 101;
        // The plan asks for the network alone, yet the stored song must come back: for a local
        // playlist the type goes before the plan.
        const auto songs = dbWait(run.queue->load_playList_song(local, MyLoadPlain_e::OnlyNet));
        QVERIFY(songs.has_value());
        QCOMPARE(pl::names(*songs), QStringList{u"l1"_s});
        QVERIFY(run.model->routes().isEmpty());
    }

    // After a sign-in the cached lists come first; the service follows unless this is the start
    // with the offline start on.
    void signInTodo_data()
    {
        QTest::addColumn<bool>("isInitApp");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("asksService");
        QTest::addRow("start-up, offline start") << true << true << false;
        QTest::addRow("start-up") << true << false << true;
        QTest::addRow("a later sign-in, offline start") << false << true << true;
    }
    void signInTodo()
    {
        QFETCH(bool, isInitApp);
        QFETCH(bool, offline);
        QFETCH(bool, asksService);
        // Set before the sign-in work begins, because that work reads it to decide whether the
        // service is asked.
        run.setting->setOfflineInitApp(offline);
        run.seedCache();
        // The names are compared right after this without polling, so the cached lists must be in
        // place when the call ends, not some time later.
        dbWait(run.queue->signIn_todo(isInitApp));
        // Waited for: the cache's lists, favourites and stars.
        QCOMPARE(pl::names(run.lists().lists_my()), QStringList{u"cached A"_s});
        QCOMPARE(pl::names(run.lists().lists_star()), QStringList{u"cached C"_s});
        QVERIFY(run.favory().isFavorySong(pl::song(u"cached f"_s)));
        QVERIFY(run.queue->isStarPlaylist(pl::listC));
        if (asksService) {
            // The second stage is not awaited by the call. The service's names replace the cached
            // ones in the same stores, hence the polling.
            QTRY_COMPARE_WITH_TIMEOUT(pl::names(run.lists().lists_my()), (QStringList{u"A"_s, u"B"_s}), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(pl::names(run.favory().list_favory().song), (QStringList{u"f1"_s, u"f2"_s}), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(pl::names(run.lists().lists_star()), QStringList{u"C"_s}, 5000);
        } else {
            // A request sent late would be missed by an immediate look at the routes, so the test
            // waits before it expects none.
            run.settle(300);
            QVERIFY(run.model->routes().isEmpty());
        }
    }

    // The start-up sign-in from the stored record: a token signs its user in and the cached lists
    // come; a record without a token, or one that does not read, starts signed out.
    void startUpSignIn_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("signedIn");
        // The three records are one with a token, one whose token is null, and one cut off in the
        // middle of its JSON text.
        QTest::addRow("plain record with a token") << u"{\"uid\":7,\"name\":\"tester\",\"passwd\":\"\",\"jwt\":\"t7\"}"_s << true;
        QTest::addRow("signed out: no token") << u"{\"uid\":7,\"name\":\"tester\",\"passwd\":\"\",\"jwt\":null}"_s << false;
        QTest::addRow("unreadable") << u"{\"uid\":7,\"jwt\":\"t7-secret"_s << false;
    }
    void startUpSignIn()
    {
        QFETCH(QString, record);
        QFETCH(bool, signedIn);
        run.close();
        // The run opened by init() has a user already. This one starts without, and the cache, the
        // offline switch and the record are all in place before initDo() reads them.
        run.open(false);
        run.seedCache();
        run.setting->setOfflineInitApp(true);
        run.store(UserStore::userPrivateId, record);
        LogCapture logs(MyLogLevel::Info);
        dbWait(run.user->initDo());
        QCOMPARE(run.user->isLogin(), signedIn);
        // True in every row: the start-up step counts as done even when it signs nobody in.
        QVERIFY(run.user->hasDo());
        QCOMPARE(MyNet_c::to()->jwtUser(), signedIn ? u"t7"_s : QString());
        // The uid is -1 without a token although the second record names uid 7. After a sign-out
        // in a running program the uid stays instead, as the next test checks.
        QCOMPARE(run.user->uid(), signedIn ? qint64(7) : qint64(-1));
        QCOMPARE(pl::names(run.lists().lists_my()), signedIn ? QStringList{u"cached A"_s} : QStringList());
        QVERIFY(run.model->routes().isEmpty());   // offline start: nothing asked
        // The cut-off record contains the token's text as well, so a message about the failed
        // parse must not quote its input.
        for (const QString &line : logs.lines())
            QVERIFY2(!line.contains(u"t7"_s), qPrintable(line));   // the token stays out of the logs
    }

    // A sign-out takes every mark away: no lists, no favourites, no stars.
    void signOutClearsTheMarks()
    {
        // The three loads fill the stores first; otherwise the empty lists and maps below would
        // hold without any sign-out.
        QVERIFY(dbWait(run.favory().load_playlist_favory()));
        QVERIFY(dbWait(run.lists().load_playlist_star()));
        QVERIFY(dbWait(run.lists().load_playList_create()));
        run.store(UserStore::userPrivateId, u"{\"uid\":7,\"name\":\"tester\",\"passwd\":\"\",\"jwt\":\"t7\"}"_s);
        run.store(UserStore::autoSignInCookieId, u"c=1"_s);
        // The queue's slist carries marks of its own, which these loads need not touch, so they
        // are set by hand for the sign-out to clear.
        run.queue->updateSlist([](PlaylistEntity_c &p) {
            p.pid = pl::listC;
            p.isstar = true;
            p.islove = true;
        });
        QVERIFY(run.favory().isFavorySong(pl::song(u"f1"_s)));
        // Created after the loads, so that only changes made by the sign-out are counted.
        QSignalSpy marks(&run.favory(), &PlaylistFavory::ssongIsFavoryChanged);

        // The call is not awaited. What is held in memory must be cleared when it returns, while
        // the stored rows are polled at the end.
        run.user->signOut();
        QVERIFY(!run.user->isLogin());
        QCOMPARE(run.user->uid(), qint64(7));   // who signed in last stays known
        QCOMPARE(MyNet_c::to()->jwtUser(), QString());
        QVERIFY(run.lists().lists_my().isEmpty());
        QVERIFY(run.lists().lists_star().isEmpty());
        QVERIFY(!run.lists().isStarPlaylist(pl::listC));
        QVERIFY(run.favory().favorySongMap().isEmpty());
        QVERIFY(!run.favory().isFavorySong(pl::song(u"f1"_s)));
        QVERIFY(!marks.isEmpty());
        QVERIFY(!run.queue->slist().isstar);
        QVERIFY(!run.queue->slist().islove);
        QCOMPARE(run.toasts, QStringList{u"已退出登录"_s});
        // The stored record keeps the user without the token; the cookie is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!run.stored(UserStore::autoSignInCookieId).has_value(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(UserPrivateEntity_c::fromJsonStr(run.stored(UserStore::userPrivateId).value_or(QString())).jwt,
                                  std::optional<QString>(), 5000);
        QCOMPARE(UserPrivateEntity_c::fromJsonStr(*run.stored(UserStore::userPrivateId)).uid, qint64(7));
    }
};

// The guiless main creates only a core application, which is enough as no window is made. The moc
// include is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestUserPlaylists)
#include "tst_userplaylists.moc"
