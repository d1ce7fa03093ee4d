// The lyric requests of the service over the stateful fake and a real database: each call against
// success, the codes of its table, an unreachable service (with and without cache rows) and an
// answer of the wrong shape — its result, its toast and the rows it leaves; the user's list across
// sign-in, sign-out and accounts; records that name files of this machine.
#include "LyricTestSupport.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using Mode = FakeLyricService::Mode;

namespace {

QStringList names(const QList<LyricEntity_c> &records)
{
    QStringList out;
    for (const LyricEntity_c &r : records)
        out << r.name;
    return out;
}

} // namespace

class TestLyricService : public QObject {
    Q_OBJECT

    LyricRun run;
    qint64 mine = -1, mine2 = -1, theirs = -1, secret = -1;

private slots:
    void initTestCase() { PlaylistRun::wipe(); }
    void init()
    {
        run.open();
        mine = run.lyrics->addLyric(7, u"mine"_s, u"me"_s, ly::lines({{1, u"m1"_s}, {2, u"m2"_s}}));
        mine2 = run.lyrics->addLyric(7, u"mine two"_s, u"me"_s, ly::lines({{3, u"n"_s}}));
        theirs = run.lyrics->addLyric(8, u"theirs"_s, u"them"_s, ly::lines({{4, u"t"_s}}));
        secret = run.lyrics->addLyric(8, u"secret"_s, u"them"_s, ly::lines({{5, u"s"_s}}));
        run.lyrics->lyrics[secret].access = 0;
    }
    void cleanup() { run.close(); }

    // The text of a service lyric: result, toast (shown or not), and the text row it leaves.
    void text_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("doErrTip");
        QTest::addColumn<bool>("cached");     // a row of the text was there before
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("row");     // the text row's first line after, "" none
        const int normal = int(Mode::Normal);
        QTest::addRow("2000") << u"mine"_s << normal << true << false << u"1:m1|2:m2"_s << QString() << u"m1"_s;
        QTest::addRow("4012 shown") << u"deleted"_s << normal << true << false << u"none"_s << u"该歌词已被删除"_s << QString();
        QTest::addRow("4012 not shown") << u"deleted"_s << normal << false << false << u"none"_s << QString() << QString();
        QTest::addRow("4014") << u"locked"_s << normal << true << false << u"none"_s << u"该歌词已被锁定"_s << QString();
        QTest::addRow("4001") << u"secret"_s << normal << true << false << u"none"_s << u"获取歌词内容时权限不足"_s << QString();
        QTest::addRow("4011") << u"missing"_s << normal << true << false << u"none"_s << u"加载歌词内容失败"_s << QString();
        QTest::addRow("5000 keeps the row") << u"mine"_s << int(Mode::Error5000) << true << true << u"none"_s
                                          << u"服务器错误"_s << u"cached"_s;
        QTest::addRow("-1 with a row") << u"mine"_s << int(Mode::Unreachable) << true << true << u"9:cached"_s
                                     << u"未知网络错误"_s << u"cached"_s;
        QTest::addRow("-1 without a row") << u"mine"_s << int(Mode::Unreachable) << false << false << u"none"_s << QString()
                                        << QString();
        QTest::addRow("wrong shape keeps the row") << u"mine"_s << int(Mode::WrongShape) << true << true << u"none"_s
                                                 << u"加载歌词内容失败"_s << u"cached"_s;
    }
    void text()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(bool, doErrTip);
        QFETCH(bool, cached);
        QFETCH(QString, result);
        QFETCH(QString, toast);
        QFETCH(QString, row);
        qint64 id = mine;
        if (kind == u"deleted"_s)
            run.lyrics->lyrics[id].deleted = true;
        else if (kind == u"locked"_s)
            run.lyrics->lyrics[id].locked = true;
        else if (kind == u"secret"_s)
            id = secret;
        else if (kind == u"missing"_s)
            id = 999;
        if (cached) {
            LyricSrcEntityDB stored;
            stored.id = id;
            stored.updateData(LyricSrcEntity_c{.lrc = {{9, u"cached"_s}}}.toJsonStr());
            dbWait(run.base.db->lyricSrc->sets(stored));
        }
        run.lyrics->setMode(Mode(mode));
        const std::optional<LyricSrcEntity_c> text = dbWait(run.service().load_lyric_src_byNet(id, 1234, doErrTip));
        run.settle(200);
        QCOMPARE(ly::dump(text), result);
        QCOMPARE(run.toasts().join(u','), toast);
        const std::optional<LyricSrcEntityDB> after = dbWait(run.base.db->lyricSrc->gets(id)).value(0);
        QCOMPARE(after ? ly::dump(LyricSrcEntity_c::fromJsonStr(after->info.data.value_or(QString()))).section(u':', 1, 1)
                                .section(u'|', 0, 0)
                       : QString(),
                 row);
        if (result == u"1:m1|2:m2"_s)
            QCOMPARE(after->info.syncTime, std::optional<qint64>(1234));
        if (kind == u"mine"_s && mode == int(Mode::Unreachable) && cached)
            QTRY_COMPARE(dbWait(run.base.db->lyricSrc->gets(id)).value(0)->info.useNum, 1);
    }

    // Records by ids come in the order asked, marked as listed; a missing id is passed over; an
    // unreachable service answers from the rows of the records fetched before.
    void recordsByIds()
    {
        QList<LyricEntity_c> records = *dbWait(run.service().load_lyric_bylrcids({theirs, 999, mine}, true));
        QCOMPARE(names(records), (QStringList{u"theirs"_s, u"mine"_s}));
        QVERIFY(records[0].infoAvailable && !records[0].srcAvailable);
        QVERIFY(dbWait(run.service().load_lyric_bylrcids({}, true))->isEmpty());
        QCOMPARE(run.lyrics->count(u"/api/lyric/get/info/bylrcids"_s), 1);
        const FakeRequest asked = run.lyrics->service()->requestsTo(u"/api/lyric/get/info/bylrcids"_s).first();
        QCOMPARE(asked.query.toString(), u"lrcid=%1&lrcid=999&lrcid=%2&load_all=false"_s.arg(theirs).arg(mine));
        run.settle(200);
        run.lyrics->setMode(Mode::Unreachable);
        records = *dbWait(run.service().load_lyric_bylrcids({mine, theirs, mine2}, true));
        QCOMPARE(names(records), (QStringList{u"mine"_s, u"theirs"_s}));
        run.lyrics->setMode(Mode::Normal);
        run.lyrics->setMode(Mode::WrongShape, u"/api/lyric/get/info/bylrcids"_s);
        QVERIFY(!dbWait(run.service().load_lyric_bylrcids({mine}, true)));
        QCOMPARE(run.toasts().last(), u"歌词信息加载失败"_s);
    }

    // A service record never names a file of this machine: a record of type 101 with a path
    // reads as a service lyric, and its cache row is stored so.
    void recordsNameNoFiles()
    {
        run.lyrics->lyrics[theirs].type = 101;
        run.lyrics->lyrics[theirs].srcInfo = u"{\"type\":\"local\",\"src_position\":\"/etc/passwd\"}"_s;
        const QList<LyricEntity_c> records = *dbWait(run.service().load_lyric_bylrcids({theirs}, true));
        QCOMPARE(records.first().type, 200);
        QCOMPARE(records.first().src_info, LyricSrcInfo_c());
        run.settle(200);
        const std::optional<LyricEntityDB> row = dbWait(run.base.db->lyric->gets(theirs)).value(0);
        QVERIFY(row && row->info.data && !row->info.data->contains(u"passwd"_s));
        // A row written with a path (by an older program) is read without it too.
        LyricEntityDB planted = *row;
        QString text = *row->info.data;
        text.replace(u"\"type\":200"_s, u"\"type\":101"_s)
            .replace(u"\"src_info\":\"{}\""_s, u"\"src_info\":\"{\\\"type\\\":\\\"local\\\",\\\"src_position\\\":\\\"/etc/passwd\\\"}\""_s);
        QVERIFY(text.contains(u"passwd"_s));
        planted.updateData(text);
        dbWait(run.base.db->lyric->sets(planted));
        run.lyrics->setMode(Mode::Unreachable);
        const QList<LyricEntity_c> cached = *dbWait(run.service().load_lyric_bylrcids({theirs}, true));
        QCOMPARE(cached.first().type, 200);
        QVERIFY(!cached.first().src_info.src_position);
        QVERIFY(!dbWait(run.store->load_lyric_src(cached.first(), false)));   // unreachable: no text, no file read
    }

    void recommendAndSearch()
    {
        // A number as the whole text is asked first (also twice).
        std::optional<QList<LyricEntity_c>> found = dbWait(run.service().load_search(QString::number(mine2)));
        QCOMPARE(names(*found), QStringList{u"mine two"_s});
        found = dbWait(run.service().load_search(u"mine"_s));
        QCOMPARE(names(*found), (QStringList{u"mine"_s, u"mine two"_s}));
        found = dbWait(run.service().load_search(u"nothing at all"_s));
        QVERIFY(found && found->isEmpty());
        QCOMPARE(run.lyrics->count(u"/api/lyric/get/info/bylrcids"_s), 2);   // none for an empty answer
        QVERIFY(!dbWait(run.service().load_search(QString())));
        QCOMPARE(run.toasts().last(), u"未输入搜索内容"_s);

        SongAudioSrc_c audio = ly::source(u"/m/a.mp3"_s, MySrcType_e::Local);
        audio.info.hash_md5 = u"md5"_s;
        found = dbWait(run.service().load_recommend_lyric(u"theirs 歌手"_s, audio, audio.info.hash_md5, std::nullopt));
        QCOMPARE(names(*found), QStringList{u"theirs"_s});
        const QUrlQuery form = run.lyrics->service()->requestsTo(u"/api/lyric/get/recommend"_s).last().form();
        QCOMPARE(form.queryItemValue(u"hash1"_s), u"md5"_s);
        QVERIFY(!form.hasQueryItem(u"hash2"_s));
        QCOMPARE(form.queryItemValue(u"audioSrc"_s, QUrl::FullyDecoded), audio.toString());
        const int toasts = int(run.toasts().size());
        run.lyrics->setMode(Mode::Error5000);
        QVERIFY(!dbWait(run.service().load_recommend_lyric(u"theirs"_s, audio, std::nullopt, std::nullopt)));
        QCOMPARE(run.toasts().size(), toasts);   // never shown
    }

    // Changes: the answer, the toast, and whether the user's list is loaded again.
    void changes()
    {
        LyricEntity_c made;
        made.name = u"new"_s;
        made.copyright = 20;
        made.access = 200;
        made.src = LyricSrcEntity_c{.lrc = {{1, u"x"_s}}};
        const std::optional<qint64> id = dbWait(run.service().post_add_create_lyric(made));
        QVERIFY(id);
        QVERIFY(run.lyrics->lyrics[*id].src["lrc"][0]["content"] == "x");
        made.name.clear();
        QVERIFY(!dbWait(run.service().post_add_create_lyric(made)));
        QCOMPARE(run.toasts().last(), u"所需的输入信息不足"_s);

        LyricEntity_c other;
        other.lrcid = theirs;
        other.name = u"taken"_s;
        QVERIFY(!dbWait(run.service().post_set_create_info(other)));
        QCOMPARE(run.toasts().last(), u"没有权限修改该歌词信息"_s);
        QTRY_COMPARE(run.lyrics->count(u"/api/lyric/get/create"_s), 1);   // reloaded anyway
        QVERIFY(!dbWait(run.service().post_remove_created_lyric(other)));
        QCOMPARE(run.toasts().last(), u"没有权限删除该歌词"_s);
        QTRY_COMPARE(run.lyrics->count(u"/api/lyric/get/create"_s), 2);
        QVERIFY(!dbWait(run.service().post_order_create({mine})));
        QCOMPARE(run.toasts().last(), u"歌词重排序失败"_s);
        run.settle(200);
        QCOMPARE(run.lyrics->count(u"/api/lyric/get/create"_s), 2);   // only a success reloads
        QVERIFY(dbWait(run.service().post_order_create({*id, mine2, mine})));
        QTRY_COMPARE(names(run.service().lrcs_my()), (QStringList{u"new"_s, u"mine two"_s, u"mine"_s}));
        LyricEntity_c edited;
        edited.lrcid = mine;
        edited.src = LyricSrcEntity_c{.lrc = {{2, u"edited"_s}}};
        QVERIFY(dbWait(run.service().post_set_create_src(edited)));
        QVERIFY(run.lyrics->lyrics[mine].src["lrc"][0]["content"] == "edited");

        const SongAudioSrc_c audio = ly::source(u"/m/a.mp3"_s, MySrcType_e::Local);
        QVERIFY(dbWait(run.service().post_addUseLyric(audio, ly::binding(QString::number(mine), MySrcType_e::MyId),
                                                      SongInfoEntity_c{.name = u"a"_s}, u"h1"_s, std::nullopt)));
        QCOMPARE(run.lyrics->uses.last().queryItemValue(u"lyric_src"_s, QUrl::FullyDecoded),
                 u"{\"type\":\"myid\",\"offset\":null}"_s + QString::number(mine));
        QCOMPARE(run.lyrics->service()->requestsTo(u"/api/lyric/add/use"_s).last().query.queryItemValue(u"audio_src_hash1"_s), u"h1"_s);
    }

    // The user's list: from the service into the rows (each with its account), from the rows
    // when the service cannot be reached, never another account's rows, emptied at sign-out.
    void usersList()
    {
        QVERIFY(dbWait(run.service().load_created(MyLoadPlain_e::OnlyNet)));
        QCOMPARE(names(run.service().lrcs_my()), (QStringList{u"mine"_s, u"mine two"_s}));
        run.settle(200);
        QCOMPARE(run.stored(LyricStore::kIdMyLrcids), std::optional<QString>(u"[%1,%2]"_s.arg(mine).arg(mine2)));
        QCOMPARE(run.stored(LyricStore::kIdMyLrcidsOwner), std::optional<QString>(u"7"_s));
        QCOMPARE(run.stored(LyricStore::kIdMyLyricsOwner), std::optional<QString>(u"7"_s));

        run.store->signOut_todo();
        QVERIFY(run.service().lrcs_my().isEmpty());
        run.lyrics->setMode(Mode::Unreachable);
        QVERIFY(dbWait(run.service().load_created(MyLoadPlain_e::NetOrCache)));   // the rows answer
        QCOMPARE(names(run.service().lrcs_my()), (QStringList{u"mine"_s, u"mine two"_s}));

        // Another account finds no list in the rows user 7 wrote.
        run.base.user->signOut_todo();
        run.base.user->setUser(8, u"other"_s);
        dbWait(run.base.user->signIn_todo(u"t8"_s));
        QVERIFY(!dbWait(run.service().load_created(MyLoadPlain_e::OnlyCache)));
        QVERIFY(run.service().lrcs_my().isEmpty());

        // A load answered after the account changed does not show the list of the one before.
        run.lyrics->setMode(Mode::Normal);
        run.lyrics->setDelay(u"/api/lyric/get/create/info"_s, std::chrono::milliseconds(300));
        QCoro::Task<bool> slow = run.service().load_created(MyLoadPlain_e::OnlyNet);
        run.base.user->setUser(7, u"tester"_s);
        dbWait(run.base.user->signIn_todo(u"t7"_s));
        QVERIFY(!dbWait(std::move(slow)));
    }

    // The user's list is cached by work nobody waits for; the database closing under it (the
    // program quits) ends that work, and a database opened next is not written by it.
    void cacheWriteOutlivedByTheDatabase()
    {
        QVERIFY(dbWait(run.service().load_created(MyLoadPlain_e::OnlyNet)));
        run.close(false);
        run.open();
        run.settle(300);
        QCOMPARE(run.stored(LyricStore::kIdMyLrcids), std::optional<QString>());
        QCOMPARE(run.stored(LyricStore::kIdMyLyrics), std::optional<QString>());
    }

    // At app start with the offline start on, the list comes from the rows alone.
    void signInAtStart_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addRow("online") << false;
        QTest::addRow("offline") << true;
    }
    void signInAtStart()
    {
        QFETCH(bool, offline);
        dbWait(run.service().load_created(MyLoadPlain_e::OnlyNet));
        run.settle(200);
        run.lyrics->lyrics[mine].name = u"renamed"_s;
        run.store->signOut_todo();
        if (offline)
            run.base.setting->setOfflineInitApp(true);
        run.lyrics->service()->clearRequests();
        dbWait(run.store->signIn_todo(true));
        QCOMPARE(names(run.service().lrcs_my()), (QStringList{u"mine"_s, u"mine two"_s}));
        if (offline) {
            run.settle(300);
            QCOMPARE(run.lyrics->count(u"/api/lyric/get/create"_s), 0);
        } else {
            QTRY_COMPARE(names(run.service().lrcs_my()), (QStringList{u"renamed"_s, u"mine two"_s}));
        }
    }
};

QTEST_GUILESS_MAIN(TestLyricService)
#include "tst_lyricservice.moc"
