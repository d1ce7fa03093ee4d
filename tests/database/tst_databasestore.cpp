// DataBaseStore: opening at start-up in the documents folder, the fields, clearing and closing.
#include "DataBaseStore.h"
#include "DbTestSupport.h"

#include <QDir>
#include <QStandardPaths>

// Both tests drive a DataBaseStore through dbWait on the process's real documents location, so
// they share one folder on disk. Each removes that folder first, which makes their order
// irrelevant.
class TestDataBaseStore : public QObject {
    Q_OBJECT

private slots:
    void lifecycle()
    {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Comes before the removal below, so that with the variable set, a documents folder
        // outside the test root ends the test before anything is deleted.
        QVERIFY(docs.startsWith(qEnvironmentVariable("TESSELO_TEST_ROOT")));
        const QString folder = docs + QStringLiteral("/database/sqlite/");
        QDir(docs).removeRecursively();   // the folder is created with its parents

        DataBaseStore store;
        // The exception has to leave the expression itself, because no dbWait stands here to
        // rethrow an error held by a task.
        QVERIFY_THROWS_EXCEPTION(MyException, store.singletion->gets(1));

        dbWait(store.initDataBase());
        QCOMPARE(store.folder(), folder);
        QVERIFY(QFile::exists(folder + QLatin1String(MyDataBase_c::fileName)));
        // Opening through the store also makes its database the active one, which calls without a
        // manager use.
        QCOMPARE(MyDataBase_c::active(), &store.database.get());
        // A second opening is refused while the first database is in use.
        QVERIFY_THROWS_EXCEPTION(MyException, dbWait(store.initDataBase()));

        // First start: every collection empty, so every setting reads as nothing.
        QCOMPARE(dbWait(store.singletion->getValues(1400000, 1400001)),
                 QList<std::optional<QString>>({std::nullopt, std::nullopt}));
        dbWait(store.singletion->setValue(1400000, QStringLiteral("2")));
        dbWait(store.playlist->sets(PlaylistEntityDB::fromCreate(QStringLiteral("{}"), 101)));
        QVERIFY(dbWait(store.getSize()) > 0);

        dbWait(store.clearDataBase());
        QCOMPARE(dbWait(store.singletion->getValues(1400000)), QList<std::optional<QString>>({std::nullopt}));
        QVERIFY(dbWait(store.playlist->findAll()).isEmpty());

        // A setter's write that nobody waits for is on disk once the store has closed.
        store.singletion->setValue(1400001, QStringLiteral("true"));
        store.onClose();
        QVERIFY_THROWS_EXCEPTION(MyException, dbWait(store.singletion->gets(1400001)));
        // A separate database on this thread reads the value, so it can only come from the file.
        auto reopened = MyDataBase_c::openHere(folder + QLatin1String(MyDataBase_c::fileName));
        QCOMPARE(reopened->singletion.getsSync({1400001})[0]->info.data, std::optional<QString>(QStringLiteral("true")));
    }

    void unusableFolderFails()
    {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir(docs).removeRecursively();
        QVERIFY(QDir().mkpath(docs));
        QFile blocker(docs + QStringLiteral("/database"));   // a file where the folder belongs
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DataBaseStore store;
        try {
            dbWait(store.initDataBase());
            QFAIL("the database opened");
        } catch (const MyException &e) {
            // The error has to name the folder that could not be made.
            QVERIFY2(e.message().contains(QStringLiteral("database")), qPrintable(e.message()));
        }
        // A failed opening leaves the store without a database object.
        QVERIFY(!store.database);
    }
};

QTEST_GUILESS_MAIN(TestDataBaseStore)
#include "tst_databasestore.moc"
