// The row envelope and the row classes' factories and update operations (no database needed).
#include "MyDataBase_c.h"

#include <QTest>

namespace {

// A time stamped "now" during the test lies between these two.
struct Window {
    // Taken when the Window is built, so a test declares its Window before making the rows it
    // checks; a row stamped earlier falls below from and fails.
    qint64 from = MyEntityDBBase::now();
    // The upper end is read again at each call, so the window stays open until the check runs. An
    // absent time gives false, so a passing check also proves that the stamp is there. Both ends
    // count, because a stamp may fall in the same tick as from.
    bool holds(std::optional<qint64> t) const { return t && *t >= from && *t <= MyEntityDBBase::now(); }
};

} // namespace

// Rows are built in memory and their envelope, record or JSON is compared. Qt Test calls a slot
// ending in _data first and then runs the slot it is named after once per table row.
class TestDbRows : public QObject {
    Q_OBJECT

private slots:
    void freshEnvelope()
    {
        // Has to come before the envelope, whose construction stamps createdTime.
        const Window now;
        MyEntityDBBase e;
        QVERIFY(now.holds(e.createdTime));
        QCOMPARE(e.useNum, 0);
        QVERIFY(!e.changeTime && !e.useTime && !e.syncTime && !e.data);
        // A fixed time makes the whole text predictable. Absent times are written as -1 and absent
        // data as an empty text, so no key is left out.
        e.createdTime = 1700000000123;
        QCOMPARE(e.toJsonStr(), QStringLiteral("{\"createdTime\":1700000000123,\"changeTime\":-1,\"useTime\":-1,"
                                               "\"useNum\":0,\"syncTime\":-1,\"data\":\"\"}"));

        e.addUseData();
        QCOMPARE(e.useNum, 1);
        QVERIFY(now.holds(e.useTime));

        // Six different values, so two swapped fields would show in the text. Designated
        // initializers must follow the declaration order of the members, which is not the order of
        // the JSON keys.
        const MyEntityDBBase given({.changeTime = 5, .createdTime = 7, .data = QStringLiteral("x"), .syncTime = 9,
                                    .useNum = 3, .useTime = 11});
        QCOMPARE(given.toJsonStr(), QStringLiteral("{\"createdTime\":7,\"changeTime\":5,\"useTime\":11,"
                                                   "\"useNum\":3,\"syncTime\":9,\"data\":\"x\"}"));
    }

    void rowJson()
    {
        SingletionEntityDB plain = SingletionEntityDB::fromCreate(QStringLiteral("true"), 1400001);
        plain.info.createdTime = 1;
        // "info" holds the envelope's JSON as a text.
        const ordered_json j = plain.toJson();
        // Compares the order of the keys as well as their names.
        QCOMPARE(keysOf(j), QList<QString>({"id", "info"}));
        QCOMPARE(j["id"].get<qint64>(), 1400001);
        QCOMPARE(QString::fromStdString(j["info"].get<std::string>()), plain.info.toJsonStr());

        FileCacheEntityDB cache;
        cache.id = 42;
        // The second argument ends up in flag, which is written between id and info.
        cache.updateData(QStringLiteral("src"), 1);
        QCOMPARE(QList<QString>({"id", "flag", "info"}), keysOf(cache.toJson()));
        QCOMPARE(cache.toJson()["flag"].get<qint64>(), 1);

        const SongHashEntityDB hash = SongHashEntityDB::fromCreate(QStringLiteral("m"), QStringLiteral("s"),
                                                                   QStringLiteral("/a"));
        QCOMPARE(QList<QString>({"id", "hash1", "hash2", "path", "info"}), keysOf(hash.toJson()));
        // fromCreate is given no id here, so the row carries the autoIncrement marker instead of a
        // number.
        QCOMPARE(hash.id, MyEntityDBObj_c::autoIncrement);
    }

    // Which envelope times each factory and update operation stamps.
    void stamps_data()
    {
        // The row's index, which stamps() uses as its case number.
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("change");       // change time stamped now
        QTest::addColumn<qint64>("sync");       // -1 absent, 0 now, else that value
        // The position in this list is what counts, the name is just a label: row 4, "playlist
        // syncData at 5", runs case 4. A row put in the middle shifts the later ones off their
        // cases, so add new ones at the end together with a new case.
        const struct { const char *name; bool change; qint64 sync; } rows[] = {
            {"setting fromCreate", false, -1},   {"setting syncData", true, 0},
            {"setting changeData", true, -1},    {"playlist fromCreate", true, -1},
            {"playlist syncData at 5", true, 5}, {"playlist syncData now", true, 0},
            {"webdav updateData", true, 0},      {"songs fromCreate", false, -1},
            {"songs flush at 6", true, 6},       {"local song", true, -1},
            {"history song", true, -1},          {"file cache", true, 0},
            {"lyric", false, -1},                {"lyric with change time 8", false, 8},
            {"lyric source at 9", true, 9},      {"local lyric", true, 0},
            {"plugin fromCreate", false, -1},    {"song hash fromCreate", false, -1},
        };
        for (int i = 0; i < int(std::size(rows)); ++i)
            QTest::addRow("%s", rows[i].name) << i << rows[i].change << rows[i].sync;
    }
    void stamps()
    {
        QFETCH(int, which);
        QFETCH(bool, change);
        QFETCH(qint64, sync);
        const Window now;
        const QString text = QStringLiteral("payload");
        // Starts without data, so an index that matches no case fails at the data comparison
        // below.
        MyEntityDBBase info;
        QString data = text;
        switch (which) {
        case 0: info = SingletionEntityDB::fromCreate(text, 1).info; break;
        // The braces end the life of r inside its case; without them the switch would jump past
        // its initialization to the later labels, which C++ rejects.
        case 1: { SingletionEntityDB r; r.syncData(text); info = r.info; break; }
        case 2: { SingletionEntityDB r; r.changeData(text); info = r.info; break; }
        case 3: info = PlaylistEntityDB::fromCreate(text, 101).info; break;
        // The time given, 5, becomes syncTime, while changeTime is stamped now. Case 5 leaves it
        // out and both are stamped now.
        case 4: { PlaylistEntityDB r; r.syncData(text, 5); info = r.info; break; }
        case 5: { PlaylistEntityDB r; r.syncData(text); info = r.info; break; }
        case 6: { WebdavEntityDB r; r.updateData(text); info = r.info; break; }
        case 7: info = SongEntityDB::fromCreate(text, 101).info; break;
        // With the two extra arguments the row gets a change time of now and syncTime 6; case 7
        // omits them and gets neither.
        case 8: info = SongEntityDB::fromCreate(text, 101, true, 6).info; break;
        case 9: { LocalSongEntityDB r; r.updateData(text); info = r.info; break; }
        case 10: { HistorySongEntityDB r; r.updateData(text); info = r.info; break; }
        case 11: { FileCacheEntityDB r; r.updateData(text, 1); info = r.info; break; }
        case 12: { LyricEntityDB r; r.updateData(text); info = r.info; break; }
        // The 8 is expected in syncTime and changeTime stays absent, unlike case 14, where the 9
        // goes to syncTime and changeTime is stamped as well.
        case 13: { LyricEntityDB r; r.updateData(text, 8); info = r.info; break; }
        case 14: { LyricSrcEntityDB r; r.updateData(text, 9); info = r.info; break; }
        case 15: { LocalLyricEntityDB r; r.updateData(text); info = r.info; break; }
        case 16: info = PluginEntityDB::fromCreate(text, 3).info; break;
        // A song hash row has no payload: its data is present but empty, which differs from an
        // absent optional.
        case 17: info = SongHashEntityDB::fromCreate({}, {}, QStringLiteral("/p")).info; data = QString(); break;
        }
        QCOMPARE(info.data, std::optional<QString>(data));
        QCOMPARE(info.changeTime.has_value(), change);
        if (change)
            QVERIFY(now.holds(info.changeTime));
        // Decodes the sync column: -1 wants no time, 0 wants one inside the window, and another
        // value, such as 6 for "songs flush at 6", must match exactly.
        if (sync < 0)
            QVERIFY(!info.syncTime);
        else if (sync == 0)
            QVERIFY(now.holds(info.syncTime));
        else
            QCOMPARE(info.syncTime, std::optional<qint64>(sync));
        QVERIFY(now.holds(info.createdTime));
        QVERIFY(!info.useTime);
    }

    void songHashFields_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::addRow("plain") << "/music/a.flac" << "/music/a.flac";
        QTest::addRow("slash runs") << "//music///a.flac" << "/music/a.flac";
        // Once the C++ escapes are resolved, four backslashes and then two are given, and each run
        // is stored as one.
        QTest::addRow("backslash runs") << "C:\\\\\\\\music\\\\a.flac" << "C:\\music\\a.flac";
        // Given are two backslashes followed by two slashes. Each run shrinks to one character of
        // its own kind, so a backslash next to a slash remains.
        QTest::addRow("mixed, order of the two passes") << "C:\\\\//x" << "C:\\/x";
        QTest::addRow("case kept") << "/Music/A.flac" << "/Music/A.flac";
    }
    void songHashFields()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        // On creation a missing hash is stored as an empty text.
        SongHashEntityDB row = SongHashEntityDB::fromCreate(std::nullopt, QStringLiteral("sha"), given);
        QCOMPARE(row.path, stored);
        QCOMPARE(row.hash1, QString());
        QCOMPARE(row.hash2, QStringLiteral("sha"));
        // On update a missing hash means "leave as it is": hash2 keeps "sha" while hash1 changes
        // from empty to "md5".
        row.updateData(QStringLiteral("md5"), std::nullopt, given);
        QCOMPARE(row.hash1, QStringLiteral("md5"));
        QCOMPARE(row.hash2, QStringLiteral("sha"));
    }

    // Rows of songs and playlists decode their records once and keep them.
    void records()
    {
        PlaylistEntity_c playlist;
        playlist.pid = 201;
        playlist.name = QStringLiteral("我的歌单");
        SongEntity_c song;
        song.sid = 7;
        song.name = QStringLiteral("歌");
        playlist.song = {song};

        const PlaylistEntityDB made = PlaylistEntityDB::fromCreate(playlist, 201);
        QCOMPARE(made.info.data, std::optional<QString>(playlist.toJsonStr_noSong()));
        PlaylistEntityDB read;   // as read back: text only
        // Only the text is handed over, so data() has to decode it and cannot return the record
        // that made was built from.
        read.info.data = made.info.data;
        QVERIFY(read.data());
        QCOMPARE(read.data()->toJsonStr_noSong(), playlist.toJsonStr_noSong());
        // The stored text was written without the songs, so they cannot come back from it.
        QVERIFY(read.data()->song.isEmpty());
        read.updateData(QStringLiteral("{\"pid\":5}"));   // a text update drops the kept record
        QCOMPARE(read.data()->pid, 5);
        QVERIFY(!PlaylistEntityDB().data());

        SongEntityDB songs;
        // Unreadable text gives no list at all, and that failure is not kept.
        songs.info.data = QStringLiteral("not a list");
        QVERIFY(!songs.data());
        songs.info.data = SongEntity_c::listToJsonStr({song});   // decoded again on the next read
        QVERIFY(songs.data());
        QCOMPARE(songs.data()->size(), 1);
        QCOMPARE(songs.data()->constFirst(), song);
        // The same song twice stays two entries; nothing is merged.
        const SongEntityDB fromSongs = SongEntityDB::fromCreate(QList<SongEntity_c>{song, song}, 201);
        QCOMPARE(fromSongs.data()->size(), 2);
        QCOMPARE(fromSongs.info.data, std::optional<QString>(SongEntity_c::listToJsonStr({song, song})));

        HistorySongEntityDB played;
        played.updateData(song);
        QCOMPARE(played.info.data, std::optional<QString>(song.toString()));
        HistorySongEntityDB copy;
        // Copying just the envelope forces copy to decode the text, which proves that the stored
        // form is complete enough to rebuild an equal song.
        copy.info = played.info;
        QCOMPARE(copy.data(), std::optional<SongEntity_c>(song));
        LocalSongEntityDB local;
        // Broken text still yields a value here, unlike the song list above, so a caller cannot
        // take a present value as proof of readable text.
        local.info.data = QStringLiteral("{broken");
        QVERIFY(local.data());   // the reader logs and gives a song with every default
        QCOMPARE(local.data()->sid, -1);
    }

private:
    // Lists the keys in the order they were inserted, which ordered_json keeps; the default json
    // type would sort them and hide a changed order.
    static QList<QString> keysOf(const ordered_json &j)
    {
        QList<QString> keys;
        for (const auto &[k, v] : j.items())
            keys << QString::fromStdString(k);
        return keys;
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDbRows)
#include "tst_db_rows.moc"
