// DataBaseStore: opening at start-up in the documents folder, the fields, clearing and closing.
#include "DataBaseStore.h"
#include "DbTestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

// The permission bits of a file or folder; -1 when it is missing.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The files of the folder, each with its permission bits in octal ("tesselo.db 600").
QStringList fileModes(const QString &folder)
{
    QStringList out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        out << name + QStringLiteral(" %1").arg(modeOf(folder + name), 0, 8);
    return out;
}

// Sets the process's mask of new files' permissions for the scope.
struct UmaskScope {
    mode_t before;
    explicit UmaskScope(mode_t mask) : before(::umask(mask)) {}
    ~UmaskScope() { ::umask(before); }
};

} // namespace

class TestDataBaseStore : public QObject {
    Q_OBJECT

private slots:
    void lifecycle()
    {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(docs.startsWith(qEnvironmentVariable("TESSELO_TEST_ROOT")));
        const QString folder = docs + QStringLiteral("/database/sqlite/");
        QDir(docs).removeRecursively();   // the folder is created with its parents

        DataBaseStore store;
        QVERIFY_THROWS_EXCEPTION(MyException, store.singletion->gets(1));

        dbWait(store.initDataBase());
        QCOMPARE(store.folder(), folder);
        QVERIFY(QFile::exists(folder + QLatin1String(MyDataBase_c::fileName)));
        QCOMPARE(MyDataBase_c::active(), &store.database.get());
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
        auto reopened = MyDataBase_c::openHere(folder + QLatin1String(MyDataBase_c::fileName));
        QCOMPARE(reopened->singletion.getsSync({1400001})[0]->info.data, std::optional<QString>(QStringLiteral("true")));
    }

    // A file the program cannot use is kept aside whole (never deleted) and a fresh database
    // takes its place: one that is no database or whose pages are damaged, one of a newer
    // version (kept as it is, for that version), one whose tables are not the program's. A sound
    // file is left.
    void damagedFileIsKeptAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("aside");   // the kind in the name it is kept under; empty: left
        QTest::addRow("garbage bytes") << "garbage" << "damaged";
        QTest::addRow("a damaged page") << "page" << "damaged";
        QTest::addRow("cut short") << "truncated" << "damaged";
        QTest::addRow("sound") << "none" << "";
        QTest::addRow("newer version") << "newer" << "newer";
        QTest::addRow("tables before the set-up (version 0)") << "unset" << "unusable";
        QTest::addRow("a table without its columns") << "columns" << "unusable";
    }
    void damagedFileIsKeptAside()
    {
        QFETCH(QString, damage);
        QFETCH(QString, aside);
        const bool keptAside = !aside.isEmpty();
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString folder = docs + QStringLiteral("/database/sqlite/");
        const QString file = folder + QLatin1String(MyDataBase_c::fileName);
        QDir(docs).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        {
            auto db = MyDataBase_c::openHere(file);
            QList<SingletionEntityDB> rows;
            for (int i = 0; i < 3000; ++i)
                rows << SingletionEntityDB::fromCreate(QString(200, QLatin1Char('a' + i % 26)), 2000000 + i);
            db->singletion.setsSync(rows);
            if (damage == QLatin1String("newer"))
                db->connection().exec(QStringLiteral("PRAGMA user_version = 99"));
            if (damage == QLatin1String("unset"))
                db->connection().exec(QStringLiteral("PRAGMA user_version = 0"));
            if (damage == QLatin1String("columns")) {
                db->connection().exec(QStringLiteral("ALTER TABLE SingletionDB RENAME TO SingletionOld"));
                db->connection().exec(QStringLiteral("CREATE TABLE SingletionDB (id INTEGER PRIMARY KEY, value TEXT)"));
            }
            db->close();
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        QVERIFY(size > 64 * 4096);
        if (damage == QLatin1String("garbage")) {
            f.resize(0);
            f.write(QByteArray(8192, '\x5a'));
        } else if (damage == QLatin1String("page")) {
            f.seek(size / 2 / 4096 * 4096);
            f.write(QByteArray(4096, '\xa5'));
        } else if (damage == QLatin1String("truncated")) {
            f.resize(size / 3);
        }
        f.close();
        const QByteArray before = [&] { QFile r(file); return r.open(QIODevice::ReadOnly) ? r.readAll() : QByteArray(); }();

        DataBaseStore store;
        LogCapture log;
        dbWait(store.initDataBase());
        QCOMPARE(store.setAsideFile().isEmpty(), !keptAside);
        // The fresh database works; a sound one still holds its rows.
        dbWait(store.singletion->setValue(1400000, QStringLiteral("2")));
        QCOMPARE(dbWait(store.singletion->getValues(1400000)).value(0), std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(dbWait(store.singletion->getValues(2000001)).value(0).has_value(), !keptAside);
        store.onClose();
        const QStringList kept = QDir(folder).entryList({QLatin1String(MyDataBase_c::fileName) + QStringLiteral(".*-*")},
                                                       QDir::Files);
        QCOMPARE(kept.filter(QRegularExpression(QStringLiteral("\\.[a-z]+-[0-9-]+$"))).size(), keptAside ? 1 : 0);
        if (keptAside) {
            QCOMPARE(folder + kept.first(), store.setAsideFile());
            QVERIFY2(kept.first().startsWith(QLatin1String(MyDataBase_c::fileName) + u'.' + aside + u'-'), qPrintable(kept.first()));
            QFile keptFile(store.setAsideFile());
            QVERIFY(keptFile.open(QIODevice::ReadOnly));
            QCOMPARE(keptFile.readAll(), before);
            QVERIFY2(log.contains(aside + QStringLiteral(" database kept aside")), qPrintable(log.lines().join('\n')));
            QVERIFY2(store.setAsideToast().contains(store.setAsideFile()), qPrintable(store.setAsideToast()));
        }
    }

    // The files hold the user's record (e-mail, phone) and every playlist: the folder is the
    // user's alone (0700), and so is every file in it (0600), the write-ahead log and the shared
    // memory index included. A first start creates them so; a folder and files an older version
    // left readable by every local user are brought to it at the start.
    void filesAreTheUsersAlone_data()
    {
        QTest::addColumn<bool>("olderFiles");
        QTest::addRow("first start") << false;
        QTest::addRow("an older version's folder and files") << true;
    }
    void filesAreTheUsersAlone()
    {
        QFETCH(bool, olderFiles);
        const UmaskScope mask(022);   // as most desktops start programs
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString folder = docs + QStringLiteral("/database/sqlite/");
        const QString file = folder + QLatin1String(MyDataBase_c::fileName);
        const QString aside = file + QStringLiteral(".damaged-20240101-000000");
        QDir(docs).removeRecursively();
        std::unique_ptr<MyDataBase_c> older;   // still open, so that its log and index stay
        if (olderFiles) {
            QVERIFY(QDir().mkpath(folder));
            older = MyDataBase_c::openHere(file);
            QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(QStringLiteral("{\"email\":\"a@b.c\"}"), 1000001)};
            older->singletion.setsSync(rows);
            QFile kept(aside);
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.write("kept aside");
            kept.close();
            const QStringList left{QStringLiteral("tesselo.db 644"), QStringLiteral("tesselo.db-shm 644"),
                                   QStringLiteral("tesselo.db-wal 644"), QStringLiteral("tesselo.db.damaged-20240101-000000 644")};
            for (const QString &entry : left)
                QVERIFY(QFile::setPermissions(folder + entry.section(u' ', 0, 0),
                                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
            QCOMPARE(fileModes(folder), left);
            QCOMPARE(modeOf(folder), 0755);
        }

        DataBaseStore store;
        dbWait(store.initDataBase());
        dbWait(store.singletion->setValue(1000001, QStringLiteral("{\"phone\":\"13800000000\"}")));
        QCOMPARE(modeOf(folder), 0700);
        QStringList expected{QStringLiteral("tesselo.db 600"), QStringLiteral("tesselo.db-shm 600"), QStringLiteral("tesselo.db-wal 600")};
        if (olderFiles)
            expected << QStringLiteral("tesselo.db.damaged-20240101-000000 600");
        QCOMPARE(fileModes(folder), expected);
        store.onClose();
        older.reset();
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
            QVERIFY2(e.message().contains(QStringLiteral("database")), qPrintable(e.message()));
        }
        QVERIFY(!store.database);
    }
};

QTEST_GUILESS_MAIN(TestDataBaseStore)
#include "tst_databasestore.moc"
