// The managers' operations and queries, the schema and the file, through the synchronous layer
// on a database opened on the test's own thread.
#include "DbTestSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <thread>

namespace {

// Turns rows into their JSON text, so that one QCOMPARE covers all that toJsonStr writes and a
// failure prints readable values.
template <typename Row>
QStringList jsonOf(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &row : rows)
        out << row.toJsonStr();
    return out;
}

// The overload for lookups by id. A missing row becomes "-", which keeps the positions, so a test
// can check which of the ids asked for had no row.
template <typename Row>
QStringList jsonOf(const QList<std::optional<Row>> &rows)
{
    QStringList out;
    for (const std::optional<Row> &row : rows)
        out << (row ? row->toJsonStr() : QStringLiteral("-"));
    return out;
}

// Runs one statement on the file through a second, plain connection (to plant what the program
// itself would never write).
void rawExec(const QString &file, const QString &sql)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // QVERIFY2 returns from this helper only. A failure marks the test as failed, but the
        // calling test goes on with its next line.
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    // The connection and the query above must be destroyed first, which is why they sit in a scope
    // of their own. Qt warns about a connection still in use when a handle to it remains.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// A row of each collection whose every stored field differs from a fresh row's.
template <typename Row>
Row sampleRow(qint64 id, const QString &text)
{
    Row row;
    row.id = id;
    // Five different numbers, so that two fields swapped while writing or reading show up in the
    // comparison.
    row.info = MyEntityDBBase({.changeTime = 11, .createdTime = 12, .data = text, .syncTime = 13, .useNum = 14,
                               .useTime = 15});
    if constexpr (std::is_same_v<Row, FileCacheEntityDB>)
        row.flag = 2;
    // The path is built from the text because a path can be stored only once. With equal paths,
    // the sample rows would replace each other.
    if constexpr (std::is_same_v<Row, SongHashEntityDB>)
        row.updateData(text + QStringLiteral("-md5"), text + QStringLiteral("-sha1"), u'/' + text);
    return row;
}

} // namespace

// Most tests open a database with openHere on the test's own thread and call the Sync methods
// directly, so results and exceptions arrive without an event loop. Each test, and each data row,
// gets a fresh folder. What must survive closing is checked by destroying the database and opening
// the same file again.
class TestDbManagers : public QObject {
    Q_OBJECT

    // Every operation by id on one collection, and the rows surviving a reopen unchanged.
    template <typename Row, typename Manager>
    void operationsOn(DbFolder &folder, std::unique_ptr<MyDataBase_c> &db, Manager MyDataBase_c::*member)
    {
        // The member pointer picks the collection. The address belongs to this one database
        // object, so it has to be taken again after the reopen below.
        Manager *m = &((*db).*member);
        QVERIFY(m->findAllSync().isEmpty());
        QCOMPARE(m->getsSync({}).size(), 0);
        QList<Row> none;
        QVERIFY(m->setsSync(none).isEmpty());
        m->clearSync();   // an empty collection clears without complaint

        QList<Row> rows{sampleRow<Row>(7, QStringLiteral("seven")), sampleRow<Row>(-3, QStringLiteral("minus")),
                        sampleRow<Row>(MyEntityDBObj_c::autoIncrement, QStringLiteral("auto"))};
        // The ids come back in the order of the rows, not sorted. The automatic row gets 8, one
        // above the 7 written earlier in the same batch.
        QCOMPARE(m->setsSync(rows), QList<qint64>({7, -3, 8}));
        QCOMPARE(rows[2].id, 8);   // the automatic id is written back into the row

        // Writing the same row again replaces it under the id it got.
        rows[2].info.data = QStringLiteral("auto again");
        QCOMPARE(m->setsSync(rows), QList<qint64>({7, -3, 8}));
        // The collection is read in id order: -3, 7, 8, which are rows 1, 0 and 2 of the list.
        QCOMPARE(jsonOf(m->findAllSync()), jsonOf(QList<Row>{rows[1], rows[0], rows[2]}));
        // A lookup answers by position: 8 is found, 99 leaves an empty slot, and 7 asked for twice
        // is given twice.
        QCOMPARE(jsonOf(m->getsSync({8, 99, 7, 7})),
                 QStringList({rows[2].toJsonStr(), QStringLiteral("-"), rows[0].toJsonStr(), rows[0].toJsonStr()}));

        // Closes the old database first. The assignment alone would open the file a second time
        // while the old object still held it.
        db.reset();
        db = folder.openHere();
        // The former manager was destroyed with its database.
        m = &((*db).*member);
        QCOMPARE(jsonOf(m->findAllSync()), jsonOf(QList<Row>{rows[1], rows[0], rows[2]}));

        QCOMPARE(m->removesSync({99, 100}), 0);
        // Only rows that existed are counted: 7 and -3 were stored, 99 was not, so the result is
        // 2.
        QCOMPARE(m->removesSync({7, 99, -3}), 2);
        QCOMPARE(jsonOf(m->findAllSync()), jsonOf(QList<Row>{rows[2]}));
        m->clearSync();
        QVERIFY(m->findAllSync().isEmpty());
    }

private slots:
    void initTestCase()
    {
        // DbFolder falls back to the system's temporary folder when the variable is not set. A
        // failure here makes QTest skip every test, so none runs outside the test root.
        QVERIFY(qEnvironmentVariable("TESSELO_TEST_ROOT").size() > 0);
    }

    void operationsOfEveryCollection_data()
    {
        QTest::addColumn<int>("collection");
        // The data rows come from the program's own list, so a collection added there gets a row
        // here too. It ends in the default branch below and fails until it has a case.
        for (int i = 0; i < MyDataBase_c::collections().size(); ++i)
            QTest::addRow("%s", MyDataBase_c::collections()[i]->name) << i;
    }
    void operationsOfEveryCollection()
    {
        QFETCH(int, collection);
        DbFolder folder;
        auto db = folder.openHere();
        // The cases are positions in collections(). The tag shown for a data row names the manager
        // really tested only as long as both follow the same order, so a change to that list has
        // to be repeated here.
        switch (collection) {
        case 0: operationsOn<PlaylistEntityDB>(folder, db, &MyDataBase_c::playlist); break;
        case 1: operationsOn<WebdavEntityDB>(folder, db, &MyDataBase_c::webdav); break;
        case 2: operationsOn<SongEntityDB>(folder, db, &MyDataBase_c::song); break;
        case 3: operationsOn<SingletionEntityDB>(folder, db, &MyDataBase_c::singletion); break;
        case 4: operationsOn<LocalSongEntityDB>(folder, db, &MyDataBase_c::localSong); break;
        case 5: operationsOn<HistorySongEntityDB>(folder, db, &MyDataBase_c::historySong); break;
        case 6: operationsOn<FileCacheEntityDB>(folder, db, &MyDataBase_c::fileCache); break;
        case 7: operationsOn<LyricEntityDB>(folder, db, &MyDataBase_c::lyric); break;
        case 8: operationsOn<LyricSrcEntityDB>(folder, db, &MyDataBase_c::lyricSrc); break;
        case 9: operationsOn<LocalLyricEntityDB>(folder, db, &MyDataBase_c::localLyric); break;
        case 10: operationsOn<PluginEntityDB>(folder, db, &MyDataBase_c::plugins); break;
        case 11: operationsOn<SongHashEntityDB>(folder, db, &MyDataBase_c::songHash); break;
        default: QFAIL("no such collection");
        }
    }

    void automaticIds()
    {
        DbFolder folder;
        auto db = folder.openHere();
        // A history row whose id is left at its default, which asks for an automatic one.
        auto row = [] { HistorySongEntityDB r; r.updateData(QStringLiteral("{}")); return r; };
        QList<HistorySongEntityDB> first{row(), row()};
        QCOMPARE(db->historySong.setsSync(first), QList<qint64>({1, 2}));
        // Larger than every stored id, also than one written earlier in the same batch.
        QList<HistorySongEntityDB> batch{row(), row()};
        // Jumps ahead, so the next automatic id must be 51, counted from this row and not from the
        // stored 2.
        batch[0].id = 50;
        QCOMPARE(db->historySong.setsSync(batch), QList<qint64>({50, 51}));
        // Removing the highest row does not let a later play sort before an earlier one.
        QCOMPARE(db->historySong.removesSync({51}), 1);
        QList<HistorySongEntityDB> next{row()};
        // With 51 removed, the highest stored id is 50 again, so 51 is given a second time. Ids of
        // removed rows can therefore return; what holds is that a new id is larger than every
        // stored one.
        QCOMPARE(db->historySong.setsSync(next), QList<qint64>({51}));
        QVERIFY(next[0].id > 50);
    }

    // A batch is one transaction: when one row fails, none of the batch is stored.
    void failedBatchWritesNothing()
    {
        DbFolder folder;
        auto db = folder.openHere();
        QList<SingletionEntityDB> keep{SingletionEntityDB::fromCreate(QStringLiteral("old"), 1)};
        db->singletion.setsSync(keep);

        // The highest possible id leaves no automatic id above it.
        QList<SingletionEntityDB> batch{SingletionEntityDB::fromCreate(QStringLiteral("new"), 1),
                                        SingletionEntityDB::fromCreate(QStringLiteral("max"), std::numeric_limits<qint64>::max()),
                                        SingletionEntityDB()};
        // The first row would replace "old" and the second would be stored, but the third finds no
        // free id above the maximum. The exception must undo the first two, so id 1 still reads
        // "old".
        QVERIFY_THROWS_EXCEPTION(MyException, db->singletion.setsSync(batch));
        QCOMPARE(jsonOf(db->singletion.findAllSync()), jsonOf(keep));

        // "Clear, then write all" is one transaction too: the old rows stay.
        QVERIFY_THROWS_EXCEPTION(MyException, db->singletion.clearAndSetsSync(batch));
        QCOMPARE(jsonOf(db->singletion.findAllSync()), jsonOf(keep));

        QList<SingletionEntityDB> fresh{SingletionEntityDB::fromCreate(QStringLiteral("a"), 5),
                                        SingletionEntityDB::fromCreate(QStringLiteral("b"), 6)};
        // The good case: row 1 is cleared away and only 5 and 6 remain.
        QCOMPARE(db->singletion.clearAndSetsSync(fresh), QList<qint64>({5, 6}));
        QCOMPARE(jsonOf(db->singletion.findAllSync()), jsonOf(fresh));
    }

    // Setting values come back exactly as written, whatever they look like.
    void settingValueForms_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addRow("flag true") << "true";
        QTest::addRow("flag false") << "false";
        QTest::addRow("whole number") << "1130001";
        // Number-like texts show whether a value is turned into a number on its way: as a number,
        // this would come back as 7, "1.0" could lose its zero, and the huge one below would lose
        // digits.
        QTest::addRow("leading zeros") << "007";
        QTest::addRow("negative") << "-12";
        QTest::addRow("real keeps its point and zero") << "1.0";
        QTest::addRow("real") << "0.75";
        QTest::addRow("exponent stays text") << "1e3";
        QTest::addRow("huge number stays text") << "123456789012345678901234567890";
        QTest::addRow("enumeration name") << "Libmpv";
        QTest::addRow("JSON keeps key order and reals")
            << QString::fromUtf8(R"json({"z":1,"a":[1.0,"歌"],"m":{"k":null}})json");
        // Has to come back as present but empty, which the last checks of the test tell apart from
        // absent data.
        QTest::addRow("empty text") << "";
        QTest::addRow("SQL-looking text") << "'); DELETE FROM \"SingletionDB\"; --";
        QTest::addRow("quotes, tabs and lines") << "a\"b'c\td\ne\r\n";
        // The note lies outside the basic plane: two UTF-16 units in the QString, four bytes in
        // UTF-8.
        QTest::addRow("non-BMP") << QString::fromUtf8("🎵 音乐");
        QTest::addRow("long") << QString(200000, u'x');
    }
    void settingValueForms()
    {
        QFETCH(QString, value);
        DbFolder folder;
        {
            auto db = folder.openHere();
            QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(value, 1200002),
                                           SingletionEntityDB::fromCreate(QStringLiteral("other"), 1200003)};
            db->singletion.setsSync(rows);
        }
        // The scope above has closed the first database, so the value is read back from the file.
        auto db = folder.openHere();
        // The second id was never written, so its slot has to stay empty.
        const auto rows = db->singletion.getsSync({1200002, 1200004});
        QVERIFY(rows[0] && rows[0]->info.data);
        QCOMPARE(rows[0]->info.data->size(), value.size());
        QCOMPARE(*rows[0]->info.data, value);
        // QCOMPARE treats a null and an empty QString as equal, so an empty setting that came back
        // null would pass the line above.
        QVERIFY(!rows[0]->info.data->isNull());
        // fromCreate leaves both times unset. They must come back absent, not as 0.
        QVERIFY(!rows[0]->info.changeTime && !rows[0]->info.syncTime);
        QVERIFY(!rows[1]);
    }

    void absentDataStaysAbsent()
    {
        DbFolder folder;
        auto db = folder.openHere();
        SingletionEntityDB row;
        row.id = 1;
        QList<SingletionEntityDB> rows{row};
        db->singletion.setsSync(rows);
        // Data never set reads as nothing at all, which is different from the empty text tested
        // above.
        QCOMPARE(db->singletion.getsSync({1})[0]->info.data, std::nullopt);
    }

    // A row with values of the wrong kind (a file touched by another tool) reads with defaults
    // and a warning; the other rows read normally.
    void malformedRow()
    {
        DbFolder folder;
        {
            auto db = folder.openHere();
            QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(QStringLiteral("good"), 2)};
            db->singletion.setsSync(rows);
        }
        // Every envelope field of row 1 gets a value of an unexpected kind. Some still carry a
        // usable value and are converted: 1.7e12 gives 1700000000000, '42' gives 42 and the bytes
        // C3 A9 give "é". The others cannot be read and fall back: 'soon' to the current time,
        // X'00' to no time, 'many' to 0.
        rawExec(folder.file(), QStringLiteral("INSERT INTO \"SingletionDB\" (id, createdTime, changeTime, useTime, useNum, "
                                              "syncTime, data) VALUES (1, 'soon', 1.7e12, X'00', 'many', '42', X'C3A9')"));
        // A collection's own column of the wrong kind, in an envelope that is fine.
        rawExec(folder.file(), QStringLiteral("INSERT INTO \"FileCacheDB\" (id, useNum, data, flag) VALUES (7, 3, 'x', 'audio')"));
        // Taken before the file is opened, so a creation time made up while reading cannot be
        // earlier.
        const qint64 before = MyEntityDBBase::now();
        // Created before the database, so it catches the warnings of opening and reading alike.
        LogCapture log;
        auto db = folder.openHere();
        const auto rows = db->singletion.getsSync({1, 2});
        QVERIFY(rows[0] && rows[1]);
        QVERIFY(*rows[0]->info.createdTime >= before);   // unreadable: a fresh one
        QCOMPARE(rows[0]->info.changeTime, std::optional<qint64>(1700000000000));
        QCOMPARE(rows[0]->info.useTime, std::nullopt);
        QCOMPARE(rows[0]->info.useNum, 0);
        QCOMPARE(rows[0]->info.syncTime, std::optional<qint64>(42));
        QCOMPARE(rows[0]->info.data, std::optional<QString>(QStringLiteral("é")));
        QCOMPARE(rows[1]->info.data, std::optional<QString>(QStringLiteral("good")));
        QVERIFY(log.contains(QStringLiteral("malformed row")));
        // A malformed row is repaired while reading, not left out.
        QCOMPARE(db->singletion.findAllSync().size(), 2);

        // Logged as the envelope's bad values are: the same logger and entry, naming the row.
        const auto flagLogged = [&log] {
            return std::ranges::any_of(log.lines(), [](const QString &line) {
                return line.startsWith(QStringLiteral("MyDBTable ")) && line.contains(QStringLiteral("malformed row"))
                       && line.contains(QStringLiteral("FileCacheDB")) && line.contains(QStringLiteral("\"7\""));
            });
        };
        // Nothing has read the file cache yet. With the check after the read, this shows that
        // reading row 7 is what logs the warning.
        QVERIFY(!flagLogged());
        // value(0) gives an empty optional for an empty list, so a missing answer fails the next
        // check instead of reading out of range.
        const std::optional<FileCacheEntityDB> cached = db->fileCache.getsSync({7}).value(0);
        QVERIFY(cached);
        // The text 'audio' is no flag and becomes 0, while the count of 3 in the same row is kept:
        // one bad column does not spoil the others.
        QCOMPARE(cached->flag, 0);
        QCOMPARE(cached->info.useNum, 3);
        QVERIFY(flagLogged());
    }

    void songHashPathIndex()
    {
        DbFolder folder;
        auto db = folder.openHere();
        SongHashIsarDBManager &m = db->songHash;
        // The first two rows share their digests and differ only in the case of the path, so they
        // test both the case-sensitive path index and a digest search with several results.
        QList<SongHashEntityDB> rows{SongHashEntityDB::fromCreate(QStringLiteral("m1"), QStringLiteral("s1"), QStringLiteral("/a/x.mp3")),
                                     SongHashEntityDB::fromCreate(QStringLiteral("m1"), QStringLiteral("s1"), QStringLiteral("/A/x.mp3")),
                                     SongHashEntityDB::fromCreate(QStringLiteral("m2"), QStringLiteral("s2"), QStringLiteral("/b.mp3"))};
        QCOMPARE(m.setsSync(rows), QList<qint64>({1, 2, 3}));

        // The same path again (written differently) replaces the earlier row.
        QList<SongHashEntityDB> again{SongHashEntityDB::fromCreate(QStringLiteral("m3"), QStringLiteral("s3"), QStringLiteral("//b.mp3"))};
        // The path is normalised to "/b.mp3", which row 3 already holds. The new row gets its own
        // id, 4, rather than taking over 3, and row 3 goes, so the count stays at three.
        QCOMPARE(m.setsSync(again), QList<qint64>({4}));
        QCOMPARE(m.findAllSync().size(), 3);

        QStringList paths{QStringLiteral("/A//x.mp3"), QStringLiteral("/missing"), QStringLiteral("/b.mp3"),
                          QStringLiteral("/a/x.mp3")};
        // Takes the list by reference and rewrites its paths, so the caller needs a named list,
        // even an empty one.
        const auto found = m.findByPathSync(paths);
        QCOMPARE(paths, QStringList({"/A/x.mp3", "/missing", "/b.mp3", "/a/x.mp3"}));   // normalised in place
        QCOMPARE(found.size(), 4);
        QCOMPARE(found[0]->id, 2);   // case-sensitive
        QVERIFY(!found[1]);
        // The digest of the later row shows that the replaced one is no longer found.
        QCOMPARE(found[2]->hash1, QStringLiteral("m3"));
        QCOMPARE(found[3]->id, 1);
        QStringList none;
        QVERIFY(m.findByPathSync(none).isEmpty());

        // More paths than one statement carries, with repeats.
        QStringList many;
        // Every third path is the stored one, 200 in all, and the other 400 match nothing. The
        // hits lie all over the list, so a mistake in joining the partial results or in handling
        // repeats moves an answer to the wrong position.
        for (int i = 0; i < 600; ++i)
            many << (i % 3 == 0 ? QStringLiteral("/b.mp3") : QStringLiteral("/n%1").arg(i));
        const auto manyFound = m.findByPathSync(many);
        QCOMPARE(manyFound.size(), 600);
        for (int i = 0; i < 600; ++i)
            QCOMPARE(manyFound[i].has_value(), i % 3 == 0);

        const auto byHash = m.findByHashSync(QStringLiteral("m1"), QStringLiteral("s1"));
        QCOMPARE(byHash.size(), 2);
        // Rows with equal digests come in id order.
        QCOMPARE(byHash[0].id, 1);
        QCOMPARE(byHash[1].id, 2);
        QVERIFY(m.findByHashSync(QStringLiteral("M1"), QStringLiteral("s1")).isEmpty());
        // Both digests must match: m1 belongs to rows 1 and 2, but s2 does not, so the pair finds
        // nothing.
        QVERIFY(m.findByHashSync(QStringLiteral("m1"), QStringLiteral("s2")).isEmpty());

        // Rows without digests are never found by empty digests.
        QList<SongHashEntityDB> bare{SongHashEntityDB::fromCreate(std::nullopt, std::nullopt, QStringLiteral("/c"))};
        m.setsSync(bare);
        QVERIFY(m.findByHashSync(QString(), QString()).isEmpty());
        // One empty digest is enough to find nothing, even when the other one matches stored rows.
        QVERIFY(m.findByHashSync(QStringLiteral("m1"), QString()).isEmpty());
    }

    void fileCacheQuery()
    {
        DbFolder folder;
        auto db = folder.openHere();
        auto row = [](qint64 id, qint64 flag, std::optional<qint64> used) {
            FileCacheEntityDB r;
            r.id = id;
            r.updateData(QStringLiteral("src"), flag);
            // Set directly, after updateData, so that the test decides the time of last use;
            // nullopt means never used.
            r.info.useTime = used;
            return r;
        };
        QList<FileCacheEntityDB> rows{row(5, 1, 100), row(3, 1, 99), row(4, 1, 200), row(1, 2, 10),
                                      row(2, 1, std::nullopt)};
        db->fileCache.setsSync(rows);
        QList<qint64> ids;
        // With the limit 100, row 5 (used at 100) and row 4 (200) are out, row 3 (99) is in, row 2
        // has no time and counts as old, and row 1 has another flag. Row 2 comes first although it
        // was written last.
        for (const FileCacheEntityDB &r : db->fileCache.findByFlagUsedBeforeSync(1, 100))
            ids << r.id;
        QCOMPARE(ids, QList<qint64>({2, 3}));   // strictly before; never used counts; flag 2 not
    }

    void historyInIdOrder()
    {
        DbFolder folder;
        auto db = folder.openHere();
        QList<HistorySongEntityDB> rows(5);
        for (int i = 0; i < 5; ++i)
            rows[i].updateData(QString::number(i));
        db->historySong.setsSync(rows);
        auto ids = [](const QList<HistorySongEntityDB> &got) {
            QList<qint64> out;
            for (const auto &r : got)
                out << r.id;
            return out;
        };
        // The second argument limits the number of rows: from ids 1 to 5, descending, one row is
        // 5.
        QCOMPARE(ids(db->historySong.anyIdSync(MySortOrder_e::Desc, 1)), QList<qint64>({5}));
        // The third argument skips rows first: 5 is passed over, then two rows follow, 4 and 3.
        QCOMPARE(ids(db->historySong.anyIdSync(MySortOrder_e::Desc, 2, 1)), QList<qint64>({4, 3}));
        // Without a limit, all rows are returned.
        QCOMPARE(ids(db->historySong.anyIdSync(MySortOrder_e::Asc)), QList<qint64>({1, 2, 3, 4, 5}));
    }

    void clearAllAndSize()
    {
        DbFolder folder;
        auto db = folder.openHere();
        QList<SingletionEntityDB> settings{SingletionEntityDB::fromCreate(QStringLiteral("v"), 1)};
        db->singletion.setsSync(settings);
        QList<LocalSongEntityDB> songs(2000);
        for (int i = 0; i < songs.size(); ++i) {
            songs[i].id = i;
            songs[i].updateData(QString(500, u'x'));
        }
        db->localSong.setsSync(songs);
        const qint64 full = db->getSizeSync();
        // 2000 rows of 500 ASCII characters take at least 1,000,000 bytes, before ids, times and
        // page overhead.
        QVERIFY(full > 2000 * 500);
        db->clearAllSync();
        for (const MyDBCollection *c : MyDataBase_c::collections())
            QCOMPARE(db->connection().queryInt(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(c->name))), 0);
        // SQLite keeps the pages of deleted rows in the file for later use, so deleting alone
        // would not bring the size below a tenth. The clearing must give the space back too.
        QVERIFY(db->getSizeSync() < full / 10);
    }

    // Rows staged in batches replace the collection in one swap, with the last changes; the
    // checkpoints held back meanwhile (through the swap, until the drop) are let go, and nothing
    // of the staging stays behind.
    void stagedRowsSwappedIn()
    {
        DbFolder folder;
        auto db = folder.openHere();
        MyDBConnection &c = db->connection();
        const qint64 pages = c.queryInt(QStringLiteral("PRAGMA wal_autocheckpoint"));
        // The setting must differ from 0 beforehand, or the checks below could not tell held-back
        // checkpoints from normal ones.
        QVERIFY(pages > 0);
        auto songs = [](const QList<std::pair<qint64, const char *>> &rows) {
            QList<LocalSongEntityDB> out;
            for (const auto &[id, text] : rows) {
                LocalSongEntityDB row;
                row.id = id;
                row.updateData(QString::fromLatin1(text));
                out << row;
            }
            return out;
        };
        // Gives the visible collection as "id=data" in id order, so each stage can be compared
        // with one short list.
        auto stored = [&db] {
            QStringList out;
            for (const LocalSongEntityDB &row : db->localSong.findAllSync())
                out << QString::number(row.id) + u'=' + row.info.data.value_or(QString());
            return out;
        };
        // Lists every table in the file, so a staging table left behind shows up as a difference
        // from the schema taken before staging.
        auto tables = [&c] {
            QStringList out;
            MyDBStatement q = c.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
            while (q.step())
                out << q.text(0);
            return out;
        };
        const QStringList schema = tables();
        QList<LocalSongEntityDB> old = songs({{1, "old1"}, {2, "old2"}});
        db->localSong.setsSync(old);

        db->localSong.beginStagedSync();
        // 0 turns SQLite's automatic checkpoints off while rows are staged.
        QCOMPARE(c.queryInt(QStringLiteral("PRAGMA wal_autocheckpoint")), 0);
        QList<LocalSongEntityDB> batch1 = songs({{10, "a"}, {11, "b"}, {12, "c"}});
        QList<LocalSongEntityDB> batch2 = songs({{13, "d"}});
        db->localSong.stageSync(batch1);
        db->localSong.stageSync(batch2);
        QCOMPARE(stored(), QStringList({"1=old1", "2=old2"}));   // readers see the old rows until the swap
        QList<LocalSongEntityDB> changed = songs({{11, "b2"}, {20, "new"}});
        // The four staged rows, 10 to 13, match the number given. Then the last changes apply: 11
        // is overwritten, 20 is added and 12 is removed, which leaves 10, 11, 13 and 20. Neither
        // of the old rows remains.
        QVERIFY(db->localSong.replaceWithStagedSync(changed, {12}, 4));
        QCOMPARE(stored(), QStringList({"10=a", "11=b2", "13=d", "20=new"}));
        // The swap does not let the checkpoints go; dropStagedSync does. A caller therefore has to
        // drop after a swap as well.
        QCOMPARE(c.queryInt(QStringLiteral("PRAGMA wal_autocheckpoint")), 0);
        db->localSong.dropStagedSync();
        QCOMPARE(c.queryInt(QStringLiteral("PRAGMA wal_autocheckpoint")), pages);
        QCOMPARE(tables(), schema);

        // A batch missing (here: never written) leaves the collection as it was.
        db->localSong.beginStagedSync();
        QList<LocalSongEntityDB> lone = songs({{30, "x"}});
        db->localSong.stageSync(lone);
        QList<LocalSongEntityDB> none;
        // One row is staged but two are announced, so the swap answers false instead of throwing
        // and changes nothing. The drop is still needed to restore the checkpoint setting.
        QVERIFY(!db->localSong.replaceWithStagedSync(none, {}, 2));
        QCOMPARE(stored(), QStringList({"10=a", "11=b2", "13=d", "20=new"}));
        QCOMPARE(c.queryInt(QStringLiteral("PRAGMA wal_autocheckpoint")), 0);
        db->localSong.dropStagedSync();
        QCOMPARE(c.queryInt(QStringLiteral("PRAGMA wal_autocheckpoint")), pages);
        QCOMPARE(tables(), schema);

        // Staging begun again counts its own batches only; after a swap, or once the staged rows
        // were dropped, nothing is staged (not even no rows) until the next beginning.
        db->localSong.beginStagedSync();
        QList<LocalSongEntityDB> abandoned = songs({{40, "y"}, {41, "z"}});
        db->localSong.stageSync(abandoned);
        // Begins again without a drop. Rows 40 and 41 are discarded, so the number expected below
        // is 1, not 3.
        db->localSong.beginStagedSync();
        QList<LocalSongEntityDB> again = songs({{50, "w"}});
        db->localSong.stageSync(again);
        QVERIFY(db->localSong.replaceWithStagedSync(none, {}, 1));
        QCOMPARE(stored(), QStringList({"50=w"}));
        // The swap has used up the staging. The same call again must not find the row a second
        // time.
        QVERIFY(!db->localSong.replaceWithStagedSync(none, {}, 1));
        db->localSong.dropStagedSync();
        // An announced number of 0 would fit a staging without rows, and a swap would then empty
        // the collection. With no staging begun, the call must refuse instead.
        QVERIFY(!db->localSong.replaceWithStagedSync(none, {}, 0));
        QCOMPARE(stored(), QStringList({"50=w"}));
        QCOMPARE(tables(), schema);
    }

    // Rows staged as UTF-8 data are stored as that text, with an envelope changed now, and are
    // counted with the batches staged as rows.
    void stagedUtf8RowsAreTheirText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("ASCII JSON") << QStringLiteral("{\"sid\":1,\"name\":\"a\"}");
        QTest::addRow("CJK and an emoji") << QStringLiteral("{\"name\":\"叶惠美 \U0001F3B5\"}");
        QTest::addRow("escapes and a quote") << QStringLiteral("{\"name\":\"a\\\"b\\n\"}");
        QTest::addRow("empty") << QString();
    }
    void stagedUtf8RowsAreTheirText()
    {
        QFETCH(QString, text);
        DbFolder folder;
        auto db = folder.openHere();
        const qint64 before = MyEntityDBBase::now();
        db->localSong.beginStagedSync();
        // These rows arrive as pairs of id and UTF-8 bytes instead of entities. Both count towards
        // the number expected by the swap: two here and one staged as an entity make 3.
        db->localSong.stageUtf8Sync({{7, text.toUtf8()}, {8, QByteArray("{}")}});
        LocalSongEntityDB other;
        other.id = 9;
        other.updateData(QStringLiteral("row"));
        QList<LocalSongEntityDB> batch{other};
        db->localSong.stageSync(batch);
        QList<LocalSongEntityDB> none;
        QVERIFY(db->localSong.replaceWithStagedSync(none, {}, 3));
        db->localSong.dropStagedSync();
        const QList<LocalSongEntityDB> rows = db->localSong.findAllSync();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].id, 7);
        // For the empty text this tells stored but empty data from absent data.
        QVERIFY(rows[0].info.data.has_value());
        QCOMPARE(*rows[0].info.data, text);
        QCOMPARE(rows[1].info.data, std::optional<QString>(QStringLiteral("{}")));
        QCOMPARE(rows[2].info.data, std::optional<QString>(QStringLiteral("row")));
        // The pairs carry no times, so the staging has to fill in the envelope itself. Both times
        // must be from this test, for every row.
        for (const LocalSongEntityDB &row : rows) {
            QVERIFY(row.info.changeTime && *row.info.changeTime >= before);
            QVERIFY(row.info.createdTime && *row.info.createdTime >= before);
        }
    }

    void schemaOfANewFile()
    {
        DbFolder folder;
        auto db = folder.openHere();
        MyDBConnection &c = db->connection();
        QCOMPARE(c.queryInt(QStringLiteral("PRAGMA user_version")), MyDataBase_c::schemaVersion);
        QCOMPARE(c.queryText(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
        // SQLite keeps this setting per connection, not in the file, so it has to be asked on the
        // program's own connection.
        QCOMPARE(c.queryInt(QStringLiteral("PRAGMA synchronous")), 1);   // NORMAL
        QStringList tables;
        MyDBStatement q = c.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (q.step())
            tables << q.text(0);
        // The list must match exactly. SQLite's own tables would appear in it as well, such as the
        // sqlite_sequence it creates for AUTOINCREMENT columns.
        QCOMPARE(tables, QStringList({"FileCacheDB", "HistorySongEntityDB", "LocalLyricEntityDB", "LocalSongEntityDB",
                                      "LyricEntityDB", "LyricSrcEntityDB", "PlaylistEntityDB", "PluginEntityDB",
                                      "SingletionDB", "SongEntityDB", "SongHashDB", "WebdavEntityDB"}));
    }

    // Files the program cannot read are refused with a plain message and left as they are.
    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::addRow("not a database") << QByteArray("just some text, long enough to look like a file header....")
                                        << "not a database";
        // Empty content marks the case whose file the test has to build itself: a real database
        // with a raised version number.
        QTest::addRow("newer schema") << QByteArray() << "newer version";
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        DbFolder folder;
        if (content.isEmpty()) {
            // Creates the file with its schema and closes it at once, so the plain connection
            // below works on it alone.
            folder.openHere().reset();
            rawExec(folder.file(), QStringLiteral("PRAGMA user_version = 99"));
            QFile f(folder.file());
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Read after the version was raised, so the final comparison is with the file as the
            // program finds it.
            content = f.readAll();
        } else {
            QFile f(folder.file());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        try {
            folder.openHere();
            QFAIL("the file opened");
        } catch (const MyException &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            // The message has to say which file was refused.
            QVERIFY(e.message().contains(folder.file()));
        }
        QFile f(folder.file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Byte for byte the same: the refusal must come before anything is written to the file.
        QCOMPARE(f.readAll(), content);
    }

    void otherThreadIsRefused()
    {
        DbFolder folder;
        auto db = folder.openHere();
        QString error;
        std::thread([&] {
            try {
                // The database belongs to the thread that opened it, so even a plain read from
                // another thread has to throw.
                db->singletion.getsSync({1});
            } catch (const MyException &e) {
                // Caught inside the thread, because an exception leaving a std::thread's function
                // ends the whole program. The text is handed over, and the join below makes it
                // readable without a lock.
                error = e.message();
            }
        }).join();
        QVERIFY2(error.contains(QStringLiteral("thread")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestDbManagers)
#include "tst_db_managers.moc"
