// Changes of the user's playlists against the fake playlist service and a real database: the
// service's changes and their failures, stars, favourites (also from QML), local playlists,
// listen reports on a scripted clock, the playlist search and the editors' input rules.
#include "PlaylistTestSupport.h"

#include "MyViewStr.h"

#include <QCoroQml>
#include <QAbstractItemModelTester>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using Mode = FakePlaylistService::Mode;

Q_DECLARE_METATYPE(FakePlaylistService::Mode)

namespace {

// What the store holds of the user's lists, to see that a failed change left it as it was.
struct Held {
    // Ids and names only, but QList equality respects order, so a failed reorder that still moved
    // the held lists counts as a difference.
    QList<qint64> my, star, favory;
    QStringList favorySongs;
    bool operator==(const Held &) const = default;
};

// A scripted clock for the listen guard.
struct Clock {
    // Milliseconds. The value stands still until a test sets it, so the time between two reports
    // is exactly what the test says and no real time is spent.
    qint64 ms = 1000000;
    qint64 operator()() const { return ms; }
};

} // namespace

// Each data row runs in the same shape: bring the store to a known state with loadAll(), prepare
// the fake service's answer, make one change through dbWait(), then look at the result, the
// toasts, the requests that arrived and what the store holds. The order matters: a failure mode
// set before loadAll() would break the loads, and requests or toasts left over from loading would
// spoil the counts.
class TestPlaylistChanges : public QObject {
    Q_OBJECT

    PlaylistRun run;

    Held held() const
    {
        // The favourites are a single list, so their pid is wrapped in a list of one. The song
        // names tell whether its content moved, which the pid alone would not show.
        return {pl::pids(run.lists().lists_my()), pl::pids(run.lists().lists_star()),
                {run.favory().pid()}, pl::names(run.favory().list_favory().song)};
    }
    // Everything loaded from the service, the cache rows written.
    void loadAll()
    {
        // A failing QVERIFY returns from this helper only. The row is then already recorded as
        // failed, but the calling test carries on, so its later failures may just follow from this
        // one.
        QVERIFY(dbWait(run.lists().load_playList_create()));
        QVERIFY(dbWait(run.lists().load_playlist_star()));
        QVERIFY(dbWait(run.favory().load_playlist_favory()));
        // The load can return before its cache row is in the database, so the song row of the
        // favourites is polled for, for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(run.songRow(pl::favory7).has_value(), 5000);
        // Settling comes before clearing, so that requests and toasts trailing behind the loads
        // fall away too. After this, a count of 1 in a test means one request made by the change
        // itself.
        run.settle(100);
        run.model->clearRequests();
        run.toasts.clear();
    }
    // "ok" and "other's" match no branch and leave the fake as it is. An "other's" row is refused
    // because of the record or order the test sends, not because of a mode.
    void setAnswer(const QString &answer)
    {
        if (answer == u"5000")
            run.model->setMode(Mode::Error5000);
        else if (answer == u"unreachable")
            run.model->setMode(Mode::Unreachable);
    }
    // Makes a row of a table refuse every insert, as a full disk would.
    void refuseWrites(const char *table)
    {
        // A second connection to the same file, under its own name so that the store's connection
        // is left alone. A trigger belongs to the database schema, so it also fires for inserts
        // the store makes through its own connection.
        QSqlDatabase injector = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"injector"_s);
        injector.setDatabaseName(run.db->database->filePath());
        QVERIFY(injector.open());
        QSqlQuery q(injector);
        // RAISE(ABORT) makes the insert statement fail and undoes what that statement did. Reads,
        // deletes and other tables work on, so a test can still look at what was left behind.
        QVERIFY2(q.exec(u"CREATE TRIGGER refuse BEFORE INSERT ON \"%1\" BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s
                            .arg(QLatin1String(table))),
                 qPrintable(q.lastError().text()));
        // The order is needed: the statement ends before its connection closes, and the handle is
        // reset before removeDatabase(), because Qt warns that a connection is still in use while
        // a QSqlDatabase copy of it exists.
        q.finish();
        injector.close();
        injector = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"injector"_s);
    }

private slots:
    void initTestCase()
    {
        // The expected toasts are Chinese literals compared letter by letter, so the language is
        // fixed here instead of being left to the machine.
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(u"zh_CN"_s));
        // Lets QML receive a coroutine's result as an object with then(), which favouriteFromQml()
        // relies on. Once for the whole run is enough.
        QCoro::Qml::registerTypes();
    }
    void init()
    {
        // Qt Test calls init() before every data row, not just once per test function, so no row
        // builds on what the one before it stored. The wipe has to come before the store is
        // opened.
        PlaylistRun::wipe();
        run.open();
    }
    // Runs after a failed row as well, so the next init() can wipe and open again.
    void cleanup() { run.close(); }

    // --- changes on the service -----------------------------------------------------------

    void changes_data()
    {
        // Every row fills the columns in this order, and changes() fetches them by name. The
        // toasts column holds at most one text, because only the first toast is compared.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<QString>("route");   // the change's request; empty: none reached the service
        const QStringList none;
        const QString unknown = u"未知网络错误"_s;
        struct Change {
            QString name, route, failText;
        };
        // Each entry becomes three rows in the loop below, so a change added here is tried done,
        // refused and unreachable at once. failText is used by the 5000 row only, and a new name
        // also needs its own branch in changes(), where the last else takes whatever is not named.
        const QList<Change> all{
            {u"create"_s, u"/api/playlist/add/create/list"_s, u"歌单创建失败"_s},
            {u"edit"_s, u"/api/playlist/set/list"_s, u"服务器错误"_s},
            {u"remove own"_s, u"/api/playlist/remove/create/list"_s, u"服务器错误"_s},
            {u"remove starred"_s, u"/api/playlist/remove/star/list"_s, u"服务器错误"_s},
            {u"order created"_s, u"/api/playlist/order/create/list"_s, u"服务器错误"_s},
            {u"order starred"_s, u"/api/playlist/order/star/list"_s, u"服务器错误"_s},
            {u"set songs"_s, u"/api/playlist/set/list/songs"_s, u"服务器错误"_s},
        };
        for (const Change &c : all) {
            const QByteArray n = c.name.toUtf8();
            QTest::addRow("%s, done", n.data()) << c.name << u"ok"_s << true << none << c.route;
            QTest::addRow("%s, 5000", n.data()) << c.name << u"5000"_s << false << QStringList{c.failText} << c.route;
            // The same toast whatever the change, and an empty route, since the fake records no
            // request while it is unreachable.
            QTest::addRow("%s, unreachable", n.data()) << c.name << u"unreachable"_s << false << QStringList{unknown} << QString();
        }
        // This and the next three rows do reach the service, which refuses them for their content,
        // so a route is expected together with a failure.
        QTest::addRow("edit another user's playlist")
            << u"edit"_s << u"other's"_s << false << QStringList{u"没有权限修改该歌单信息"_s} << u"/api/playlist/set/list"_s;
        QTest::addRow("set the songs of another user's playlist")
            << u"set songs"_s << u"other's"_s << false << QStringList{u"权限不足"_s} << u"/api/playlist/set/list/songs"_s;
        QTest::addRow("order created with a pid that is not one")
            << u"order created"_s << u"other's"_s << false << QStringList{u"歌单重排序失败"_s} << u"/api/playlist/order/create/list"_s;
        QTest::addRow("create without a name")
            << u"create"_s << u"other's"_s << false << QStringList{u"缺少输入创建歌单所需信息"_s} << u"/api/playlist/add/create/list"_s;
    }
    void changes()
    {
        QFETCH(QString, change);
        QFETCH(QString, answer);
        QFETCH(bool, ok);
        QFETCH(QStringList, toasts);
        QFETCH(QString, route);
        loadAll();
        const Held before = held();
        const bool other = answer == u"other's";
        setAnswer(answer);
        // listC belongs to user 8 and is starred by the signed-in user 7. The store therefore
        // knows the list, yet its songs and details are not the user's to change.
        const qint64 target = other ? pl::listC : pl::listA;

        bool result = false;
        if (change == u"create") {
            // A list not yet created has no id, hence -1. The refused row sends an empty name
            // instead of another owner.
            PlaylistEntity_c p = PlaylistRun::record(-1, 7, other ? QString() : u"新歌单"_s);
            // The spaces and the ampersand test the escaping: an unescaped & would end the value
            // in the query after "说明 ".
            p.depict = u"说明 & more"_s;
            // The out parameter has to be filled in every case: false when done or refused, true
            // only when unreachable. Left unset, it would differ from both expected values.
            MyObj_c<bool> unreachable;
            result = dbWait(run.lists().post_createlist(p, &unreachable));
            QCOMPARE(unreachable.value, std::optional<bool>(answer == u"unreachable"));
        } else if (change == u"edit") {
            result = dbWait(run.lists().post_editList(PlaylistRun::record(target, other ? 8 : 7, u"新名字"_s)));
        } else if (change == u"remove own") {
            // The same call as for the starred list below. The record's owner makes the
            // difference: uid 7 leads to the route for created lists, uid 8 to the one for starred
            // lists.
            result = dbWait(run.lists().post_removelist(PlaylistRun::record(pl::listA, 7, u"A"_s)));
        } else if (change == u"remove starred") {
            result = dbWait(run.lists().post_removelist(PlaylistRun::record(pl::listC, 8, u"C"_s)));
        } else if (change == u"order created") {
            // The valid order is A and B reversed, so a change that did nothing would be noticed.
            // The refused one puts listC, which the user did not create, in the place of A.
            result = dbWait(run.lists().post_setCreatedLists(other ? QList<qint64>{pl::listB, pl::listC}
                                                                   : QList<qint64>{pl::listB, pl::listA}));
        } else if (change == u"order starred") {
            result = dbWait(run.lists().post_setStarLists({pl::listC}));
        } else {
            PlaylistEntity_c p = PlaylistRun::record(target, other ? 8 : 7, u"x"_s);
            p.setSongs(QList<SongEntity_c>{pl::song(u"new"_s)});
            result = dbWait(run.lists().post_setSong(p));
        }
        QCOMPARE(result, ok);
        // Only the first toast is compared, as a reload started by the change may fail under the
        // same mode and report for itself.
        QCOMPARE(run.toasts.mid(0, 1), toasts);
        const QStringList asked = run.model->routes();
        // value(0) gives an empty string when nothing was sent, which matches the empty route of
        // the unreachable rows. Requests after the first, such as reloads, do not matter here.
        QCOMPARE(asked.value(0), route);

        // Sent as the service expects: the values in the query, an order or songs as JSON.
        const QList<FakeRequest> sent = route.isEmpty() ? QList<FakeRequest>() : run.svc->requestsTo(route);
        // Fully decoded, so the text is compared as the user typed it and not in its
        // percent-encoded form.
        if (change == u"create" && !sent.isEmpty())
            QCOMPARE(sent[0].query.queryItemValue(u"depict"_s, QUrl::FullyDecoded), u"说明 & more"_s);
        // dump() without an indent writes no spaces, so the order of B and A must appear as
        // exactly "[B,A]" with their ids. A different order or ids sent as strings would fail.
        if (change == u"order created" && !sent.isEmpty())
            QCOMPARE(QString::fromStdString(sent[0].json().dump()), u"[%1,%2]"_s.arg(pl::listB).arg(other ? pl::listC : pl::listA));
        if (change == u"set songs" && !sent.isEmpty())
            QCOMPARE(QString::fromStdString(sent[0].json()[0]["name"].get<std::string>()), u"new"_s);

        // The fake's own data is read directly, since it has changed by the time the call returns.
        // The removals are polled instead, because the store's lists follow only with the reload.
        // Created lists go from 2 to 3. With a single starred list an order leaves nothing to see,
        // so "order starred" has no branch.
        if (ok) {
            // Done on the service; the removals reload the list they changed.
            if (change == u"create")
                QCOMPARE(run.model->users[7].created.size(), 3);
            else if (change == u"edit")
                QCOMPARE(run.model->lists[pl::listA].name, u"新名字"_s);
            else if (change == u"remove own")
                QTRY_COMPARE_WITH_TIMEOUT(pl::pids(run.lists().lists_my()), QList<qint64>{pl::listB}, 5000);
            else if (change == u"remove starred")
                QTRY_VERIFY_WITH_TIMEOUT(run.lists().lists_star().isEmpty(), 5000);
            else if (change == u"order created")
                QCOMPARE(run.model->users[7].created, (QList<qint64>{pl::listB, pl::listA}));
            else if (change == u"set songs")
                QCOMPARE(run.model->lists[pl::listA].songs.size(), size_t(1));
        } else {
            run.settle(300);   // the reloads the removals start
            // Compared after the wait, because a late reload could also disturb the lists. Both
            // the held order and the songs of the favourites must be as before.
            QCOMPARE(held(), before);
            QVERIFY(run.lists().isStarPlaylist(pl::listC));
        }
    }

    // Starring: refusals send nothing but still reload the starred lists; 4013 counts as done.
    void star_data()
    {
        // The text selects the record star() builds. "sent" is about the starring request alone,
        // as the reload of the starred lists is expected in each row.
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("starred");
        QTest::addColumn<QStringList>("toasts");
        QTest::addRow("another user's playlist") << u"other"_s << true << true << true << QStringList();
        QTest::addRow("one's own playlist") << u"own"_s << false << false << false << QStringList();
        QTest::addRow("already starred: 4013") << u"starred"_s << true << true << true << QStringList{u"收藏成功"_s};
        QTest::addRow("no id") << u"none"_s << false << false << false << QStringList();
    }
    void star()
    {
        QFETCH(QString, which);
        QFETCH(bool, ok);
        QFETCH(bool, sent);
        QFETCH(bool, starred);
        QFETCH(QStringList, toasts);
        // Added before loading, so the service knows D while the user has not starred it. This
        // makes it the one list in the test that can be newly starred.
        const qint64 d = run.model->addList(8, u"D"_s);
        loadAll();
        PlaylistEntity_c p = which == u"other"   ? PlaylistRun::record(d, 8, u"D"_s)
                             : which == u"own"   ? PlaylistRun::record(pl::listA, 7, u"A"_s)
                             : which == u"starred" ? PlaylistRun::record(pl::listC, 8, u"C"_s)
                                                   : PlaylistEntity_c();
        QCOMPARE(dbWait(run.lists().post_addStarList(p)), ok);
        // loadAll() has cleared the log, so this is the request of this call only, and the 1 for
        // the reload below does not include the first load.
        QCOMPARE(run.model->count(u"/api/playlist/add/star/list"_s), sent ? 1 : 0);
        QCOMPARE(run.model->count(u"/api/playlist/get/star/list"_s), 1);   // reloaded in every case
        QCOMPARE(run.lists().isStarPlaylist(p.pid), starred);
        // From one starred list, C, only D makes it two. Starring C again answers 4013 and must
        // not list it twice.
        QCOMPARE(run.lists().lists_star().size(), which == u"other" ? 2 : 1);
        QCOMPARE(run.toasts, toasts);
    }

    void unstar_data()
    {
        QTest::addColumn<bool>("reload");
        QTest::addRow("reloaded") << true;
        QTest::addRow("not reloaded") << false;
    }
    void unstar()
    {
        QFETCH(bool, reload);
        loadAll();
        QVERIFY(dbWait(run.lists().post_removeStarList(PlaylistRun::record(pl::listC, 8, u"C"_s), reload)));
        // The star mark goes at once, with or without a reload. The list of starred playlists
        // follows only when it is loaded again, so without a reload it still has its one entry
        // while the mark is already gone.
        QVERIFY(!run.lists().isStarPlaylist(pl::listC));
        QCOMPARE(run.model->count(u"/api/playlist/get/star/list"_s), reload ? 1 : 0);
        QCOMPARE(run.lists().lists_star().size(), reload ? 0 : 1);
        // Nobody signed in: refused without a request.
        run.user->signOut_todo();
        // Cleared after signing out, so the empty log below speaks for the refused call alone.
        run.model->clearRequests();
        QVERIFY(!dbWait(run.lists().post_removeStarList(PlaylistRun::record(pl::listC, 8, u"C"_s), true)));
        QVERIFY(run.model->routes().isEmpty());
    }

    // --- favourites -----------------------------------------------------------------------

    void favourites_data()
    {
        // "sent" tells whether the request that writes the songs arrived. It is false both when
        // the store has nothing to write and when the service cannot be reached.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("song");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("songs");   // the favourites afterwards
        QTest::addColumn<bool>("sent");
        // The favourites as the fake service starts out with them, in order. Every row begins from
        // these two songs.
        const QStringList unchanged{u"f1"_s, u"f2"_s};
        // A new favourite goes to the front: x before f1 and f2.
        QTest::addRow("add") << u"add"_s << u"x"_s << u"ok"_s << true << QStringList{u"x"_s, u"f1"_s, u"f2"_s} << true;
        // Adding does not look for the song first. f2 is put in front and its old entry stays,
        // which gives three songs.
        QTest::addRow("add a favourite again") << u"add"_s << u"f2"_s << u"ok"_s << true
                                               << QStringList{u"f2"_s, u"f1"_s, u"f2"_s} << true;
        QTest::addRow("remove") << u"remove"_s << u"f1"_s << u"ok"_s << true << QStringList{u"f2"_s} << true;
        // Succeeds without a request, since the list would be the same afterwards.
        QTest::addRow("remove a song that is no favourite") << u"remove"_s << u"x"_s << u"ok"_s << true << unchanged << false;
        QTest::addRow("add, refused") << u"add"_s << u"x"_s << u"5000"_s << false << unchanged << true;
        QTest::addRow("add, unreachable") << u"add"_s << u"x"_s << u"unreachable"_s << false << unchanged << false;
        QTest::addRow("remove, refused") << u"remove"_s << u"f1"_s << u"5000"_s << false << unchanged << true;
    }
    void favourites()
    {
        QFETCH(QString, edit);
        QFETCH(QString, song);
        QFETCH(QString, answer);
        QFETCH(bool, ok);
        QFETCH(QStringList, songs);
        QFETCH(bool, sent);
        loadAll();
        // The refusal is limited to the route that writes songs, so the loads that follow still
        // work and show that the service's copy was left alone. Unreachable applies through
        // setAnswer() as in the other tests.
        if (answer == u"5000")
            run.model->setMode(Mode::Error5000, u"/api/playlist/set/list/songs"_s);
        else
            setAnswer(answer);
        // Has to be created before the edit, as a spy sees only signals sent after it was
        // connected.
        QSignalSpy marks(&run.favory(), &PlaylistFavory::ssongIsFavoryChanged);
        const SongEntity_c s = pl::song(song);
        const bool result = edit == u"add" ? dbWait(run.favory().list_favory_addSong(s))
                                           : dbWait(run.favory().list_favory_removeSong(s));
        QCOMPARE(result, ok);
        QCOMPARE(pl::names(run.favory().list_favory().song), songs);
        // The count is held beside the songs and must move with them, since the views can show it
        // without reading the songs.
        QCOMPARE(run.favory().list_favory().song_num, songs.size());
        QCOMPARE(run.favory().isFavorySong(s), songs.contains(song));
        QCOMPARE(run.model->count(u"/api/playlist/set/list/songs"_s), sent ? 1 : 0);
        // A removal that changes nothing is ok but not sent, so neither a signal nor a reload is
        // demanded of it.
        if (ok && sent) {
            QVERIFY(!marks.isEmpty());
            // Reads the songs back from the fake's JSON, so the service must hold the same songs
            // in the same order as the store.
            QCOMPARE(pl::names(*SongEntity_c::listFromUtf8(run.model->lists[pl::favory7].songs.dump())), songs);
            // The reload that follows finds the same list on the service.
            QTRY_COMPARE_WITH_TIMEOUT(run.model->count(u"/api/playlist/get/favory/pid"_s), 1, 5000);
            // The request having arrived does not mean its answer has been handled, so the
            // favourites are compared again after a wait.
            run.settle(200);
            QCOMPARE(pl::names(run.favory().list_favory().song), songs);
        }
        if (!ok) {
            QVERIFY(!run.toasts.isEmpty());
            run.settle(300);   // the reload keeps them too
            QCOMPARE(pl::names(run.favory().list_favory().song), songs);
        }
    }

    // Nobody signed in, or favourites whose songs cannot be loaded: nothing is sent.
    void favouritesNeedTheirSongs()
    {
        // init() opens the store without loading anything, so there is no favourites list to add
        // to. The refusal must come before a request is made.
        QVERIFY(!dbWait(run.favory().list_favory_addSong(pl::song(u"x"_s))));   // never loaded: no id
        QCOMPARE(run.model->count(u"/api/playlist/set/list/songs"_s), 0);
        loadAll();
        run.user->signOut_todo();
        QVERIFY(!dbWait(run.favory().list_favory_addSong(pl::song(u"x"_s))));
        // Nothing is cleared between loadAll() and here, so the sign-out must not have sent a
        // request either.
        QVERIFY(run.model->routes().isEmpty());
    }

    // A favourites load whose songs fail keeps what was held.
    void favouritesLoadKeepsTheMarks()
    {
        loadAll();
        // Locked after the first load, so that there are favourites to keep when the second one
        // fails.
        run.model->lists[pl::favory7].locked = true;
        QVERIFY(!dbWait(run.favory().load_playlist_favory()));
        QCOMPARE(pl::names(run.favory().list_favory().song), (QStringList{u"f1"_s, u"f2"_s}));
        QVERIFY(run.favory().isFavorySong(pl::song(u"f1"_s)));
        QCOMPARE(run.toasts, QStringList{u"该歌单已被锁定"_s});
    }

    // Replacing the favourites' songs through the playlist editor moves the marks at once.
    void setSongsOfTheFavourites()
    {
        loadAll();
        // A copy of the held record, so it carries the favourites' own pid. That lets the change
        // go through the general playlist call instead of the favourites' edits.
        PlaylistEntity_c favourites = run.favory().list_favory();
        favourites.setSongs(QList<SongEntity_c>{pl::song(u"g"_s)});
        QVERIFY(dbWait(run.lists().post_setSong(favourites)));
        // Asked right after the call, without waiting for a reload. g must be marked and f1
        // unmarked, although the change was made through lists() and not through favory().
        QVERIFY(run.favory().isFavorySong(pl::song(u"g"_s)));
        QVERIFY(!run.favory().isFavorySong(pl::song(u"f1"_s)));
    }

    // The reload that follows an edit reads the favourites as they were then: landing after a
    // later edit, it does not bring back a song that edit removed.
    void slowReloadDoesNotUndoALaterEdit()
    {
        loadAll();
        const QString songs = u"/api/playlist/get/list/songs"_s;
        // Set after loading, so only the reloads are slowed. The 400 ms leave room to remove q
        // between the moment the add's reload reads the list and the moment its answer lands.
        run.model->setDelay(songs, std::chrono::milliseconds(400));
        const SongEntity_c q = pl::song(u"q"_s);
        QVERIFY(dbWait(run.favory().list_favory_addSong(q)));
        // The add's reload has read the favourites with q and its answer is on its way.
        QTRY_COMPARE_WITH_TIMEOUT(run.model->count(songs), 1, 5000);
        // Remembers whether q was a favourite at any changed signal from here on. The checks at
        // the end would miss a mark that came back and was then corrected by the next reload.
        bool markedAgain = false;
        connect(&run.favory(), &PlaylistFavory::changed, this, [&] { markedAgain |= run.favory().isFavorySong(q); });
        QVERIFY(dbWait(run.favory().list_favory_removeSong(q)));
        QVERIFY(!run.favory().isFavorySong(q));
        // Both reloads' answers are in once a load begun after them has ended.
        QTRY_COMPARE_WITH_TIMEOUT(run.model->count(songs), 2, 5000);
        QVERIFY(dbWait(run.favory().load_playlist_favory()));
        QVERIFY(!markedAgain);
        QVERIFY(!run.favory().isFavorySong(q));
        QCOMPARE(pl::names(run.favory().list_favory().song), (QStringList{u"f1"_s, u"f2"_s}));
    }

    // The now-playing page's button: from QML, for the current song, with a promise.
    void favouriteFromQml()
    {
        loadAll();
        QQmlEngine engine;
        engine.globalObject().setProperty(u"store"_s, engine.newQObject(run.queue.get()));
        engine.globalObject().setProperty(u"favory"_s, engine.newQObject(&run.favory()));
        // The engine may delete a parentless object handed to newQObject() once it collects
        // garbage. Both objects belong to the run, so the ownership is set explicitly to C++.
        QQmlEngine::setObjectOwnership(run.queue.get(), QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(&run.favory(), QQmlEngine::CppOwnership);
        // The lists are models the views bind to.
        QCOMPARE(engine.evaluate(u"store.userLists.lists_my.count"_s).toInt(), 2);
        QCOMPARE(engine.evaluate(u"store.userLists.lists_star.count"_s).toInt(), 1);
        QCOMPARE(engine.evaluate(u"store.favory.songNum"_s).toInt(), 2);
        QCOMPARE(engine.evaluate(u"store.localLists.lists_local.count"_s).toInt(), 0);
        // The song travels as text, as the page's button would pass it, and is also what
        // isFavorySong() is asked with from QML.
        const QString song = pl::song(u"q"_s).toString();
        engine.globalObject().setProperty(u"songText"_s, song);
        // A top-level var becomes a property of the global object, which is how the C++ side can
        // poll it. It starts as 'none', so a promise not yet settled differs from both true and
        // false.
        const QJSValue started = engine.evaluate(u"var answer = 'none'; store.list_favory_addSong(songText).then(function (ok) { answer = ok; });"_s);
        QVERIFY2(!started.isError(), qPrintable(started.toString()));
        QTRY_COMPARE_WITH_TIMEOUT(engine.globalObject().property(u"answer"_s).toString(), u"true"_s, 5000);
        QVERIFY(engine.evaluate(u"favory.isFavorySong(songText)"_s).toBool());
        QCOMPARE(pl::names(run.favory().list_favory().song).first(), u"q"_s);
        // A map works too, and so does removing.
        engine.evaluate(u"answer = 'none'; store.list_favory_removeSong(JSON.parse(songText)).then(function (ok) { answer = ok; });"_s);
        // The answer was set back to 'none' before the removal. Otherwise the true left by the add
        // would satisfy this wait at once.
        QTRY_COMPARE_WITH_TIMEOUT(engine.globalObject().property(u"answer"_s).toString(), u"true"_s, 5000);
        QVERIFY(!run.favory().isFavorySong(pl::song(u"q"_s)));
        // Something that is no song gives false.
        engine.evaluate(u"answer = 'none'; store.list_favory_addSong('not a song').then(function (ok) { answer = ok; });"_s);
        // The promise has to be fulfilled with false. A rejected one would never call the function
        // and would leave the answer at 'none'.
        QTRY_COMPARE_WITH_TIMEOUT(engine.globalObject().property(u"answer"_s).toString(), u"false"_s, 5000);
    }

    // --- local playlists ------------------------------------------------------------------

    void createLocal_data()
    {
        // The ids of the local lists that exist before the new one is created.
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("pid");
        // A gap is filled before the range grows: with 200, 201 and 203 taken, the new list
        // becomes 202, not 204.
        QTest::addRow("the first free id") << QList<qint64>{200, 201, 203} << true << qint64(202);
        QTest::addRow("none yet") << QList<qint64>() << true << qint64(200);
        QList<qint64> fifty;
        for (qint64 i = 200; i < 250; ++i)
            fifty << i;
        // 200 to 249 are all taken, so there is no id left to give. The pid is not compared in
        // this row, because the test returns before that point.
        QTest::addRow("fifty lists") << fifty << false << qint64(-1);
    }
    void createLocal()
    {
        QFETCH(QList<qint64>, ids);
        QFETCH(bool, ok);
        QFETCH(qint64, pid);
        for (qint64 id : ids) {
            PlaylistEntity_c p = PlaylistRun::record(id, 0, u"l%1"_s.arg(id));
            p.type = 101;
            run.storePlaylist(p);
        }
        // The list of ids is stored as a JSON array, such as [200,201,203], apart from the
        // playlist rows written above. Both are needed for a list to be found.
        const QString idsText = QString::fromStdString(nlohmann::ordered_json(std::vector<qint64>(ids.begin(), ids.end())).dump());
        run.store(PlaylistLocalLists::kIdLocalPlaylistPids, idsText);
        dbWait(run.local().localDB_getList());
        // Attached once the stored lists are loaded, it follows the insertion and reports a wrong
        // row signal or count as a test failure.
        QAbstractItemModelTester tester(run.local().lists_localModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        PlaylistEntity_c fresh;
        fresh.name = u"我的本地歌单"_s;
        QCOMPARE(dbWait(run.local().localDB_createList(fresh)), ok);
        QVERIFY(run.model->routes().isEmpty());
        if (!ok) {
            QCOMPARE(run.toasts, QStringList{u"创建失败，已有50个本地歌单"_s});
            // Compared as text, so the refused creation must not have rewritten the ids even with
            // the same content.
            QCOMPARE(run.stored(PlaylistLocalLists::kIdLocalPlaylistPids), std::optional<QString>(idsText));
            // 250 would be the next id after the full range. A refused creation must not leave a
            // row there.
            QVERIFY(!run.playlistRow(250).has_value());
            QCOMPARE(run.local().lists_local().size(), 50);
            return;
        }
        // The call writes the id it chose into the caller's record.
        QCOMPARE(fresh.pid, pid);
        // The new list goes to the end, whatever its id: 200, 201, 203, then 202. Sorting by id
        // would break this.
        QCOMPARE(pl::pids(run.local().lists_local()), ids + QList<qint64>{pid});
        QCOMPARE(run.local().lists_localModel()->rowCount(), int(ids.size()) + 1);
        const std::optional<PlaylistEntityDB> row = run.playlistRow(pid);
        QVERIFY(row && row->data());
        QCOMPARE(row->data()->name, u"我的本地歌单"_s);
        QCOMPARE(row->data()->uid, qint64(0));
        QCOMPARE(row->data()->type, qint64(101));
        QCOMPARE(row->data()->access, qint64(200));
        QCOMPARE(row->data()->state, qint64(200));
        // Creating a list writes its record only. The song row first appears when songs are set.
        QVERIFY(!run.songRow(pid).has_value());
        // Read from the database, to see that the stored ids agree with the held lists, order
        // included.
        QCOMPARE(dbWait(run.local().localDB_getListPids()), ids + QList<qint64>{pid});
    }

    // A local playlist joins the list only once its rows are written.
    void createLocalWriteFails()
    {
        refuseWrites("PlaylistEntityDB");
        PlaylistEntity_c fresh;
        fresh.name = u"n"_s;
        QVERIFY(!dbWait(run.local().localDB_createList(fresh)));
        // The record keeps its "no id" value, so a caller cannot take it for a list that was
        // created.
        QCOMPARE(fresh.pid, qint64(-1));
        QVERIFY(run.local().lists_local().isEmpty());
        QVERIFY(dbWait(run.local().localDB_getListPids()).isEmpty());
        QCOMPARE(run.toasts, QStringList{u"创建本地歌单失败"_s});
    }

    // The held records follow a write of a local playlist's songs at once, as their rows then read
    // (the count the views show included); a write that fails leaves them as they were.
    void setSongsHeldRecordFollows_data()
    {
        QTest::addColumn<QByteArray>("refused");   // the table refusing writes; empty: none
        QTest::addRow("written") << QByteArray();
        QTest::addRow("song row refused") << QByteArray("SongEntityDB");
    }
    void setSongsHeldRecordFollows()
    {
        QFETCH(QByteArray, refused);
        // A second list that is never filled. Its count is checked later, so an update that hit
        // the wrong row would show.
        PlaylistEntity_c other;
        other.name = u"other"_s;
        QVERIFY(dbWait(run.local().localDB_createList(other)));
        PlaylistEntity_c filled;
        filled.name = u"filled"_s;
        QVERIFY(dbWait(run.local().localDB_createList(filled)));
        MyPlaylistListModel *model = run.local().lists_localModel();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<PlaylistEntity_c> before = run.local().lists_local();
        // Created after both lists exist, so the signals counted are those of the write alone.
        QSignalSpy rowsChanged(model, &QAbstractItemModel::dataChanged);
        if (!refused.isEmpty())
            refuseWrites(refused.constData());

        filled.setSongs(QList<SongEntity_c>{pl::song(u"a"_s), pl::song(u"b"_s)});
        QCOMPARE(dbWait(run.local().localDB_setSongs(filled)), refused.isEmpty());
        const int row = model->indexOfPid(filled.pid);
        QVERIFY(row >= 0);
        if (!refused.isEmpty()) {
            // Full records are compared, so a count raised before the failed write and not put
            // back would be noticed.
            QCOMPARE(run.local().lists_local(), before);
            return;
        }
        // One write changes one row, so the views are told once. A reset of the whole model or a
        // signal for every list would fail here.
        QCOMPARE(rowsChanged.size(), 1);
        QCOMPARE(model->data(model->index(row), MyPlaylistListModel::SongNumRole).toLongLong(), qint64(2));
        QCOMPARE(model->data(model->index(model->indexOfPid(other.pid)), MyPlaylistListModel::SongNumRole).toLongLong(), qint64(0));
        const QList<PlaylistEntity_c> held = run.local().lists_local();
        // The held record takes over the count but not the songs, exactly as a record read from
        // its row looks. The comparison with the database below would fail if the songs were kept
        // in it.
        QVERIFY(held.at(row).song.isEmpty() && !held.at(row).songAvailable);
        QCOMPARE(dbWait(run.local().localDB_getList()), held);
    }

    void removeLocal()
    {
        PlaylistEntity_c fresh;
        fresh.name = u"only"_s;
        QVERIFY(dbWait(run.local().localDB_createList(fresh)));
        fresh.setSongs(QList<SongEntity_c>{pl::song(u"s"_s)});
        QVERIFY(dbWait(run.local().localDB_setSongs(fresh)));
        // The songs are in a row of their own under the playlist's pid, while the playlist's row
        // only has their number. Both must have been written.
        QCOMPARE(songRowNamesOf(fresh.pid), QStringList{u"s"_s});
        QCOMPARE(run.playlistRow(fresh.pid)->data()->song_num, qint64(1));

        QVERIFY(!dbWait(run.local().localDB_removeList(150)));   // no local playlist's id
        // The refused removal must not have touched the one list that exists.
        QCOMPARE(dbWait(run.local().localDB_getListPids()), QList<qint64>{fresh.pid});

        QVERIFY(dbWait(run.local().localDB_removeList(fresh.pid)));
        // A list lives in four places: the stored ids, the held lists, its record and its songs.
        // All four are checked, as a row left behind would meet the next list given this id.
        QCOMPARE(dbWait(run.local().localDB_getList()).size(), 0);
        QVERIFY(run.local().lists_local().isEmpty());
        QVERIFY(!run.playlistRow(fresh.pid).has_value());
        QVERIFY(!run.songRow(fresh.pid).has_value());
    }

    // --- listen reports -------------------------------------------------------------------

    void listenReports_data()
    {
        // The three lists run in step, one entry for each song that ended, so they need the same
        // length within a row.
        QTest::addColumn<QList<qint64>>("seconds");     // when each song ended
        QTest::addColumn<QList<bool>>("signedIn");
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<QList<bool>>("sent");
        // The report at 61 s comes only 31 s after the refused one and is still sent. The guard
        // counts from the report that started it, and a refused one does not extend it.
        QTest::addRow("30 s apart, then 61 s after the first")
            << QList<qint64>{0, 30, 61} << QList<bool>{true, true, true} << pl::listA << QList<bool>{true, false, true};
        // The first report is not sent, yet the one at 30 s is held back even though somebody is
        // signed in by then.
        QTest::addRow("nobody signed in still starts the guard")
            << QList<qint64>{0, 30, 61} << QList<bool>{false, true, true} << pl::listA << QList<bool>{false, false, true};
        QTest::addRow("a local playlist is reported") << QList<qint64>{0} << QList<bool>{true} << qint64(200) << QList<bool>{true};
        // The second song is 61 s later, outside the guard, so only the missing id can be what
        // stops it.
        QTest::addRow("no playlist id") << QList<qint64>{0, 61} << QList<bool>{true, true} << qint64(0) << QList<bool>{false, false};
    }
    void listenReports()
    {
        QFETCH(QList<qint64>, seconds);
        QFETCH(QList<bool>, signedIn);
        QFETCH(qint64, pid);
        QFETCH(QList<bool>, sent);
        Clock clock;
        const qint64 start = clock.ms;
        // The clock is captured by reference, so setting clock.ms below moves the store's time
        // too. A copy would stay at the start.
        run.lists().listenClock = [&clock] { return clock(); };
        run.queue->updateSlist([pid](PlaylistEntity_c &p) { p.pid = pid; });
        const QString src = pl::linkSource(u"played"_s).toString();
        int reports = 0;
        for (qsizetype i = 0; i < seconds.size(); ++i) {
            // Counted from the start and not from the previous song: 61 gives 1000000 + 61000 ms.
            clock.ms = start + seconds[i] * 1000;
            // Signs in or out only when the state has to change, so an entry equal to the one
            // before causes no extra calls.
            if (signedIn[i] != run.user->isLogin()) {
                if (signedIn[i])
                    dbWait(run.user->signIn_todo(u"t7"_s));
                else
                    run.user->signOut_todo();
            }
            const bool ok = dbWait(run.queue->post_playlist_addListen(run.queue->slist(), src));
            QCOMPARE(ok, sent[i]);
            // The log is not cleared between songs, so the number of requests expected is the
            // running total.
            reports += sent[i] ? 1 : 0;
            const QList<FakeRequest> asked = run.svc->requestsTo(u"/api/playlist/add/listen/list"_s);
            QCOMPARE(asked.size(), reports);
            if (sent[i]) {
                QCOMPARE(asked.last().query.queryItemValue(u"pid"_s), QString::number(pid));
                // The body must be the very text of the source, neither parsed and written again
                // nor wrapped in JSON.
                QCOMPARE(asked.last().body, src.toUtf8());   // the source's text as it is
            }
        }
        // The current list's own listen count goes up once for each report sent and not for those
        // held back.
        QCOMPARE(run.queue->slist().listen, qint64(reports));
        // Reports happen in the background, so holding one back must not tell the user anything.
        QCOMPARE(run.toasts, QStringList());
    }

    // --- search ---------------------------------------------------------------------------

    void search_data()
    {
        QTest::addColumn<QString>("text");
        // Results are playlist ids as text. The single entry "[]" stands for an answer without
        // results, which an empty list could not express.
        QTest::addColumn<QStringList>("results");   // the service's answer; empty: its own search
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("toasts");
        // The search text is the id of C and the service answers with A only, so C at the front
        // has to come from the text itself.
        QTest::addRow("digits: that id first, then the results")
            << QString::number(pl::listC) << QStringList{QString::number(pl::listA)} << true << QStringList{u"C"_s, u"A"_s}
            << QStringList();
        QTest::addRow("letters: the results") << u"b"_s << QStringList() << true << QStringList{u"B"_s} << QStringList();
        // The text is a valid id here too, but an empty answer from the service ends the search
        // with nothing found.
        QTest::addRow("digits without results") << QString::number(pl::listC) << QStringList{u"[]"_s} << false << QStringList()
                                                << QStringList();
        QTest::addRow("no text") << QString() << QStringList() << false << QStringList() << QStringList{u"未输入搜索内容"_s};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, results);
        QFETCH(bool, found);
        QFETCH(QStringList, names);
        QFETCH(QStringList, toasts);
        // Without a reply set here the fake does its own search. Only the first result is used,
        // wrapped by the braces in a JSON array of one.
        if (results == QStringList{u"[]"_s})
            run.svc->on("GET", "/api/search/list", FakeReply::envelope(2000, nlohmann::ordered_json::array()));
        else if (!results.isEmpty())
            run.svc->on("GET", "/api/search/list", FakeReply::envelope(2000, nlohmann::ordered_json{results[0].toStdString()}));
        const auto got = dbWait(run.lists().load_search(text));
        QCOMPARE(got.has_value(), found);
        if (got)
            QCOMPARE(pl::names(*got), names);
        QCOMPARE(run.toasts, toasts);
        // When nothing was asked, value(0) is an empty request whose "str" is empty, which equals
        // the empty text of the last row.
        QCOMPARE(run.svc->requestsTo(u"/api/search/list"_s).value(0).query.queryItemValue(u"str"_s), text);
        // The records of all ids found are fetched in a single request, and without results that
        // request is left out.
        QCOMPARE(run.model->count(u"/api/playlist/get/list/bypids"_s), found ? 1 : 0);
    }

    // --- input rules ----------------------------------------------------------------------

    void patterns_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        // The limits count UTF-16 units, the unit of QString::size(), so one emoji uses two of
        // them.
        const QString emoji = u"😀"_s;   // two UTF-16 code units
        QTest::addRow("name: empty") << u"name"_s << QString() << false;
        QTest::addRow("name: 50 units") << u"name"_s << QString(50, u'a') << true;
        QTest::addRow("name: 51 units") << u"name"_s << QString(51, u'a') << false;
        // 49 + 2 = 51 units, although a user sees 50 characters. The next row is the other side:
        // 25 emoji make exactly 50.
        QTest::addRow("name: 49 and an emoji, 51 units") << u"name"_s << QString(49, u'a') + emoji << false;
        QTest::addRow("name: 25 emoji, 50 units") << u"name"_s << emoji.repeated(25) << true;
        // A plain $ also matches before a final line break, which would let these 51 units
        // through. The rule has to cover the whole text.
        QTest::addRow("name: 50 and a trailing line break") << u"name"_s << QString(50, u'a') + u'\n' << false;
        QTest::addRow("name: a line break inside") << u"name"_s << u"a\nb"_s << true;
        QTest::addRow("description: empty") << u"depict"_s << QString() << true;
        QTest::addRow("description: 255") << u"depict"_s << QString(255, u'd') << true;
        QTest::addRow("description: 256") << u"depict"_s << QString(256, u'd') << false;
        QTest::addRow("password: ab1") << u"passwd"_s << u"ab1"_s << false;
        QTest::addRow("password: ab12") << u"passwd"_s << u"ab12"_s << true;
        QTest::addRow("password: with a space") << u"passwd"_s << u"ab 12"_s << false;
        // The same trap as with the name: the four characters before the line break would pass on
        // their own.
        QTest::addRow("password: a trailing line break") << u"passwd"_s << u"ab12\n"_s << false;
        QTest::addRow("password: 10") << u"passwd"_s << u"abcde12345"_s << true;
        QTest::addRow("password: 11") << u"passwd"_s << u"abcde123456"_s << false;
        QTest::addRow("song name: 1000") << u"songName"_s << QString(1000, u's') << true;
        QTest::addRow("song name: 1001") << u"songName"_s << QString(1001, u's') << false;
        QTest::addRow("artist: empty") << u"artist"_s << QString() << true;
        // 999 + 2 = 1001 units, one over the limit, so this field counts like the name does.
        QTest::addRow("artist: 999 and an emoji") << u"artist"_s << QString(999, u'r') + emoji << false;
        // Lower case bv is refused, while av and Au in the rows below pass, so the spelling of
        // each prefix counts.
        QTest::addRow("source: bv123") << u"src"_s << u"bv123"_s << false;
        // Unlike the other rules, this one looks for an id somewhere in the text, so surrounding
        // words do no harm.
        QTest::addRow("source: a BV id among words") << u"src"_s << u"看这个 BV1xx411c7mD 视频"_s << true;
        QTest::addRow("source: an av id") << u"src"_s << u"av170001"_s << true;
        QTest::addRow("source: an au id") << u"src"_s << u"歌曲 Au3581 页"_s << true;
    }
    void patterns()
    {
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(bool, passes);
        // The addresses are kept, so the rules must return references to objects that live on. A
        // name missing here would give a null pointer below, so each rule named in the data needs
        // an entry.
        const QHash<QString, const MyInputPattern_c *> rules{
            {u"name"_s, &PlaylistStore::reg_playlist_name()},      {u"depict"_s, &PlaylistStore::reg_playlist_depict()},
            {u"passwd"_s, &PlaylistStore::reg_playlist_passwd()},  {u"songName"_s, &PlaylistStore::reg_song_name()},
            {u"artist"_s, &PlaylistStore::reg_song_artist()},      {u"src"_s, &PlaylistStore::reg_song_src_AvidBvidAuid()},
        };
        QCOMPARE(rules.value(rule)->hasMatch(text), passes);
    }
    void patternTexts()
    {
        // The exact texts are pinned beside the behaviour, so a rewrite that happens to pass the
        // rows above is still noticed.
        QCOMPARE(PlaylistStore::reg_playlist_name().pattern(), u"^[\\w\\W]{1,50}$"_s);
        QCOMPARE(PlaylistStore::reg_playlist_passwd().pattern(), u"^[0-9a-zA-Z]{4,10}$"_s);
        // The match is the id alone, without the words around it.
        QCOMPARE(PlaylistStore::reg_song_src_AvidBvidAuid().firstMatch(u"看这个 BV1xx411c7mD 视频"_s), std::optional<QString>(u"BV1xx411c7mD"_s));
    }

private:
    // A missing row and a row without data both give an empty list, so a comparison with names
    // fails plainly instead of reading from nothing.
    QStringList songRowNamesOf(qint64 pid) const
    {
        const std::optional<SongEntityDB> row = run.songRow(pid);
        return row && row->data() ? pl::names(*row->data()) : QStringList();
    }
};

// Runs with a QCoreApplication: there is an event loop for the coroutines and timers, and no
// display is needed. The QML engine used above works without a window.
QTEST_GUILESS_MAIN(TestPlaylistChanges)
#include "tst_playlistchanges.moc"
