// The store-facing operations: jobs on the database thread, their order, their failures, and
// draining at close.
#include "DbTestSupport.h"

#include <QThread>

namespace {

// Waits until the database is open, so the tests start with a usable object. The asynchronous open
// takes the folder, while openHere takes the path of the file itself.
std::unique_ptr<MyDataBase_c> openThreaded(const DbFolder &folder)
{
    return dbWait(MyDataBase_c::open(folder.path()));
}

QString valueOf(MyDataBase_c &db, qint64 id)
{
    const auto values = dbWait(db.singletion.getValues(id));
    return values.value(0).value_or(QStringLiteral("<none>"));
}

} // namespace

// Each test opens its own folder with a database thread. Calls without dbWait only queue a job,
// and a later dbWait on the same database is what shows that the earlier jobs have run.
class TestDbAsync : public QObject {
    Q_OBJECT

private slots:
    // Writes nobody waits for still run in call order, before any later read.
    void callOrder()
    {
        DbFolder folder;
        auto db = openThreaded(folder);
        // All 50 writes go to the same id, so the value 49 read below proves that the last call
        // also ran last.
        for (int i = 0; i < 50; ++i)
            db->singletion.setValue(1, QString::number(i));
        db->singletion.sets(SingletionEntityDB::fromCreate(QStringLiteral("x"), 2),
                            SingletionEntityDB::fromCreate(QStringLiteral("y"), 3));
        // Run before the sets above, this removal would find nothing and id 2 would read "x"
        // afterwards.
        db->singletion.removes(2);
        QCOMPARE(valueOf(*db, 1), QStringLiteral("49"));
        QCOMPARE(valueOf(*db, 2), QStringLiteral("<none>"));
        QCOMPARE(valueOf(*db, 3), QStringLiteral("y"));
    }

    // Each task completes on the thread that called, with the job's result.
    void resultsComeBackToTheCaller()
    {
        DbFolder folder;
        auto db = openThreaded(folder);
        QThread *caller = QThread::currentThread();
        QThread *resumedOn = nullptr;
        QList<qint64> ids;
        // The closure is a temporary, but it lives until the end of the full expression, so its
        // captures stay valid for as long as dbWait runs the coroutine.
        dbWait([&]() -> QCoro::Task<> {
            ids = co_await db->playlist.sets(PlaylistEntityDB::fromCreate(QStringLiteral("{}"), 101));
            resumedOn = QThread::currentThread();
        }());
        QCOMPARE(ids, QList<qint64>({101}));
        QCOMPARE(resumedOn, caller);
    }

    // A row with the automatic id learns the id it is stored under, so writing the same row
    // again replaces it, also when nobody waited for the first write; the same for a list.
    void automaticIdWrittenBack()
    {
        DbFolder folder;
        {
            auto earlier = openThreaded(folder);   // the ids continue above what the file holds
            dbWait(earlier->historySong.sets(HistorySongEntityDB()));
            earlier->close();
        }
        auto db = openThreaded(folder);
        HistorySongEntityDB row;
        row.updateData(QStringLiteral("{\"n\":1}"));
        // The earlier session stored id 1, so the automatic id continues with 2.
        QCOMPARE(dbWait(db->historySong.sets(row)), QList<qint64>({2}));
        QCOMPARE(row.id, 2);
        row.updateData(QStringLiteral("{\"n\":2}"));
        dbWait(db->historySong.sets(row));
        QList<HistorySongEntityDB> rows(2);
        db->historySong.sets(rows);   // nobody waits
        // No event loop has run since the call, so the ids 3 and 4 must already be in the rows
        // when sets returns, before its task is done.
        QCOMPARE(rows[1].id, 4);
        rows[1].updateData(QStringLiteral("{\"n\":4}"));
        // The rows now carry real ids, so this write replaces rows 3 and 4 instead of adding 5 and
        // 6.
        QCOMPARE(dbWait(db->historySong.sets(rows)), QList<qint64>({3, 4}));
        const QList<HistorySongEntityDB> stored = dbWait(db->historySong.findAll());
        // One row from the earlier session, one from the single row written twice, and two from
        // the list. They come in id order, so index 1 is id 2 and index 3 is id 4.
        QCOMPARE(stored.size(), 4);
        QCOMPARE(stored[1].info.data, QStringLiteral("{\"n\":2}"));
        QCOMPARE(stored[3].info.data, QStringLiteral("{\"n\":4}"));
    }

    // close() lets every queued write land before the file closes.
    void closeDrainsTheQueue()
    {
        DbFolder folder;
        auto db = openThreaded(folder);
        for (int i = 0; i < 300; ++i)
            db->singletion.setValue(i, QStringLiteral("v%1").arg(i));
        // One large job behind 300 small ones, so that close() is likely to be called while the
        // queue still holds work.
        QList<LocalSongEntityDB> songs(5000);
        for (int i = 0; i < songs.size(); ++i) {
            songs[i].id = i;
            songs[i].updateData(QStringLiteral("{\"sid\":%1}").arg(i));
        }
        db->localSong.sets(songs);
        db->close();
        // The object is gone before the same file is opened again on this thread, so the counts
        // below come from disk.
        db.reset();

        auto reopened = folder.openHere();
        QCOMPARE(reopened->singletion.findAllSync().size(), 300);
        QCOMPARE(*reopened->singletion.getsSync({299})[0]->info.data, QStringLiteral("v299"));
        QCOMPARE(reopened->localSong.findAllSync().size(), 5000);
    }

    // A failed job fails its task with the database's error and is logged, also when nobody waits.
    void failures()
    {
        DbFolder folder;
        auto db = openThreaded(folder);
        LogCapture log(MyLogLevel::Severe);
        // The second row asks for an automatic id, but the first already takes the highest
        // possible one. No id is left above it, so the whole batch fails.
        QList<SingletionEntityDB> impossible{SingletionEntityDB::fromCreate(QStringLiteral("max"), std::numeric_limits<qint64>::max()),
                                             SingletionEntityDB()};
        db->singletion.sets(impossible);   // nobody waits
        QVERIFY_THROWS_EXCEPTION(MyException, dbWait(db->singletion.sets(impossible)));
        // The read runs behind both failed jobs. Finding no rows shows that the first row of the
        // batch was not kept either.
        QCOMPARE(dbWait(db->singletion.findAll()).size(), 0);
        // Retries while events are processed, because a record may be logged from another thread a
        // little later. Two failed jobs must give exactly two records.
        QTRY_COMPARE(log.lines().filter(QStringLiteral("SingletionDB.sets")).size(), 2);

        db->close();
        try {
            dbWait(db->singletion.gets(1));
            QFAIL("a closed database answered");
        } catch (const MyException &e) {
            QVERIFY2(e.message().contains(QStringLiteral("closed")), qPrintable(e.message()));
        }
    }

    void findAllAndQueries()
    {
        DbFolder folder;
        auto db = openThreaded(folder);
        dbWait(db->songHash.sets(SongHashEntityDB::fromCreate(QStringLiteral("m"), QStringLiteral("s"), QStringLiteral("/a")),
                                         SongHashEntityDB::fromCreate(QStringLiteral("m"), QStringLiteral("s"), QStringLiteral("/b"))));
        QCOMPARE(dbWait(db->songHash.findAll()).size(), 2);
        // The answer has one slot for each path asked for: "//b" is normalised to "/b" and finds
        // row 2, while "/c" leaves an empty slot.
        const auto byPath = dbWait(db->songHash.findByPath({QStringLiteral("//b"), QStringLiteral("/c")}));
        QCOMPARE(byPath.size(), 2);
        QCOMPARE(byPath[0]->id, 2);
        QVERIFY(!byPath[1]);
        QCOMPARE(dbWait(db->songHash.findByHash(QStringLiteral("m"), QStringLiteral("s"))).size(), 2);
        QVERIFY(dbWait(db->songHash.findByPath({})).isEmpty());
        // Counts the rows really removed: ids 1 and 2 exist, 3 does not.
        QCOMPARE(dbWait(db->songHash.removes(1, 2, 3)), 2);
        dbWait(db->historySong.clear());
        QVERIFY(dbWait(db->historySong.anyId(MySortOrder_e::Desc, 1)).isEmpty());
        QCOMPARE(dbWait(db->fileCache.findByFlagUsedBefore(1, 0)).size(), 0);
    }

    // The load-or-new factories keep what is stored and write nothing themselves.
    void syncGetDB()
    {
        DbFolder folder;
        auto db = openThreaded(folder);
        SingletionEntityDB stored = SingletionEntityDB::fromCreate(QStringLiteral("old"), 1000002);
        // Recognisable old values, so that the envelope kept by the factory can be told from a new
        // one.
        stored.info.createdTime = 1000;
        stored.info.useNum = 4;
        dbWait(db->singletion.sets(stored));

        const qint64 before = MyEntityDBBase::now();
        const SingletionEntityDB updated =
            dbWait(SingletionEntityDB::syncGetDB(QStringLiteral("new"), 1000002, &db->singletion));
        QCOMPARE(updated.id, 1000002);
        QCOMPARE(updated.info.createdTime, std::optional<qint64>(1000));
        QCOMPARE(updated.info.useNum, 4);
        QCOMPARE(*updated.info.data, QStringLiteral("new"));
        QVERIFY(*updated.info.changeTime >= before);
        // No sync time was passed, so the factory sets one itself, not earlier than the change
        // time.
        QVERIFY(*updated.info.syncTime >= *updated.info.changeTime);
        // The factory only returns the row; until someone writes it, the database still holds the
        // old value.
        QCOMPARE(valueOf(*db, 1000002), QStringLiteral("old"));

        const SingletionEntityDB fresh =
            dbWait(SingletionEntityDB::syncGetDB(QStringLiteral("v"), 1000001, &db->singletion));
        QCOMPARE(fresh.id, 1000001);
        QVERIFY(*fresh.info.createdTime >= before);
        QCOMPARE(valueOf(*db, 1000001), QStringLiteral("<none>"));

        // Without a manager, the active database is used.
        MyDataBase_c::setActive(db.get());
        const PlaylistEntityDB list = dbWait(PlaylistEntityDB::syncGetDB(QStringLiteral("{}"), 200, 77));
        QCOMPARE(list.id, 200);
        QCOMPARE(list.info.syncTime, std::optional<qint64>(77));
        // Taken back before db is destroyed, so the active pointer never dangles. With neither a
        // manager nor an active database, the factory throws.
        MyDataBase_c::setActive(nullptr);
        QVERIFY_THROWS_EXCEPTION(MyException, dbWait(PlaylistEntityDB::syncGetDB(QStringLiteral("{}"), 200)));
    }

    void setsByFun()
    {
        DbFolder folder;
        auto db = openThreaded(folder);
        dbWait(db->singletion.setValue(1140000, QStringLiteral("[]")));
        MyDataBase_c *raw = db.get();
        // The producer itself reads the stored row through the same database before it returns its
        // list, so setsByFun has to let that read finish before it writes.
        const QList<qint64> ids = dbWait(db->singletion.setsByFun([raw]() -> QCoro::Task<QList<SingletionEntityDB>> {
            SingletionEntityDB row = co_await SingletionEntityDB::syncGetDB(QStringLiteral("[1]"), 1140000, &raw->singletion);
            co_return QList<SingletionEntityDB>{row};
        }));
        QCOMPARE(ids, QList<qint64>({1140000}));
        QCOMPARE(valueOf(*db, 1140000), QStringLiteral("[1]"));

        // A failing producer writes nothing and hands its error on.
        QVERIFY_THROWS_EXCEPTION(MyException, dbWait(db->singletion.setsByFun(
                                                  []() -> QCoro::Task<QList<SingletionEntityDB>> {
                                                      throw MyException(QStringLiteral("no list"));
                                                      // Never reached, but it makes the lambda a
                                                      // coroutine. The exception is then held by the task
                                                      // instead of leaving the call at once.
                                                      co_return {};
                                                  })));
        QCOMPARE(valueOf(*db, 1140000), QStringLiteral("[1]"));
    }

    void openFailureEndsCleanly()
    {
        DbFolder folder;
        QFile f(folder.file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 letters are no SQLite header, so the opening has to fail on the file's content, not
        // on a missing file.
        f.write(QByteArray(4096, 'z'));
        f.close();
        QVERIFY_THROWS_EXCEPTION(MyException, openThreaded(folder));
    }
};

QTEST_GUILESS_MAIN(TestDbAsync)
#include "tst_db_async.moc"
