// Database benchmarks: Tesselo's managers against the same operations in a bare sqlite3 C
// program (db_floor.c) on the same data, same table layout and same file settings.
//
//   bench_db put    10,000 songs written in one batch (LocalSongEntityDB)
//   bench_db read   the 10,000 songs read back (findAll)
//   bench_db find   10,000 rows looked up by their indexed path (SongHashDB findByPath)
//
// Tesselo's figure is measured from the call on the main thread to the result being there, so
// it includes the trip to the database thread and back. Each figure is the best of 21 runs, the
// two sides taking turns.
//
// Both sides run in this one process, and glibc is told to keep the memory freed between runs
// (M_TRIM_THRESHOLD): otherwise each run mostly measures the kernel handing back the pages the
// last run returned (several microseconds a page on a virtual machine), which grows with the
// bytes kept per row (QString holds UTF-16, twice the C side's UTF-8), not with the database work.
#include "MyDBTable.h"
#include "MyDataBase_c.h"
#include "db_floor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int count = 10000;
constexpr int runs = 21;

// Runs Tesselo's operation and the floor's in turns, so that both meet the same conditions of a
// machine that may be busy with other work, and keeps the best run of each.
std::pair<double, double> bestOfPairs(const std::function<double()> &tesselo, const std::function<double()> &floor)
{
    double bestTesselo = 1e300;
    double bestFloor = 1e300;
    for (int i = 0; i < runs; ++i) {
        bestTesselo = std::min(bestTesselo, tesselo());
        // The run's results are freed here rather than inside the next measurement.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bestFloor = std::min(bestFloor, floor());
    }
    return {bestTesselo, bestFloor};
}

template <typename F>
double timeMs(F &&fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

// A song record of realistic size and shape (nested JSON texts, a Chinese title).
QString songJson(int i)
{
    const QString info = QStringLiteral(R"({"name":"第%1首歌 Song title %1","artist":"歌手 Artist %2","album":"Album %3","listen_num":%4,"duration":%5,"created_time":1700000000000,"lasted_time":1700000000000,"append_time":1700000%6})")
                             .arg(i).arg(i % 97).arg(i % 31).arg(i % 13).arg(180000 + i).arg(i);
    const QString audio = QStringLiteral(R"(["{\"size\":%1,\"duration\":%2,\"quality\":20,\"hash_md5\":\"%3\",\"hash_sha1\":\"%4\",\"type\":\"Local\"}/home/user/Music/Artist %5/Album %6/%7 - Song title.flac"])")
                              .arg(30000000 + i).arg(180000 + i)
                              .arg(QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')))
                              .arg(QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0')))
                              .arg(i % 97).arg(i % 31).arg(i, 4, 10, QLatin1Char('0'));
    ordered_json j;
    j["sid"] = i;
    j["name"] = toStd(QStringLiteral("第%1首歌 Song title %1").arg(i));
    j["artist"] = toStd(QStringLiteral("歌手 Artist %1").arg(i % 97));
    j["type"] = 101;
    j["info"] = toStd(info);
    j["icon"] = "{\"type\":\"Undefined\"}";
    j["audio"] = toStd(audio);
    j["video"] = "[]";
    j["lyric"] = "{\"type\":\"Undefined\"}";
    j["script"] = "{\"type\":\"Undefined\"}";
    return dumpJson(j);
}

QString songPath(int i)
{
    return QStringLiteral("/home/user/Music/Artist %1/Album %2/%3 - Song title.flac")
        .arg(i % 97).arg(i % 31).arg(i, 4, 10, QLatin1Char('0'));
}

std::vector<const char *> cStrings(const std::vector<QByteArray> &texts)
{
    std::vector<const char *> out;
    for (const QByteArray &t : texts)
        out.push_back(t.constData());
    return out;
}

void report(const char *name, double ms, double floorMs)
{
    std::printf("bench %s: %.2f ms; baseline sqlite3 C: %.2f ms; ratio %.2f\n", name, ms, floorMs, ms / floorMs);
}

[[noreturn]] void die(const char *what)
{
    std::fprintf(stderr, "bench_db: %s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "put" && mode != "read" && mode != "find")
        die("usage: bench_db put|read|find");

    QTemporaryDir dir;
    if (!dir.isValid())
        die("no temporary folder");
    std::unique_ptr<MyDataBase_c> db = QCoro::waitFor(MyDataBase_c::open(dir.path() + QStringLiteral("/")));

    std::vector<QByteArray> schemaSql;
    for (const MyDBCollection *c : MyDataBase_c::collections())
        for (const QString &sql : MyDBTable::createSql(*c))
            schemaSql.push_back(sql.toUtf8());
    const std::vector<const char *> schema = cStrings(schemaSql);
    floor_db *floor = floor_open(dir.filePath(QStringLiteral("floor.db")).toUtf8().constData(), schema.data(),
                                 int(schema.size()));
    if (!floor)
        die("the floor database did not open");

    const qint64 now = MyEntityDBBase::now();
    QList<LocalSongEntityDB> songs;
    std::vector<QByteArray> songsUtf8;
    std::vector<long long> ids;
    for (int i = 0; i < count; ++i) {
        LocalSongEntityDB row;
        row.id = i + 1;
        row.info = MyEntityDBBase({.changeTime = now, .createdTime = now, .data = songJson(i)});
        songs.append(row);
        songsUtf8.push_back(row.info.data->toUtf8());
        ids.push_back(i + 1);
    }
    const std::vector<const char *> songsC = cStrings(songsUtf8);

    if (mode == "put") {
        const auto [ms, floorMs] = bestOfPairs(
            [&] {
                QCoro::waitFor(db->localSong.clear());
                return timeMs([&] { QCoro::waitFor(db->localSong.sets(songs)); });
            },
            [&] {
                if (floor_exec(floor, "DELETE FROM \"LocalSongEntityDB\""))
                    die("floor clear failed");
                return timeMs([&] {
                    if (floor_put(floor, "LocalSongEntityDB", count, ids.data(), now, songsC.data()))
                        die("floor put failed");
                });
            });
        report("db-put", ms, floorMs);
    } else if (mode == "read") {
        QCoro::waitFor(db->localSong.sets(songs));
        if (floor_put(floor, "LocalSongEntityDB", count, ids.data(), now, songsC.data()))
            die("floor put failed");
        const auto [ms, floorMs] = bestOfPairs(
            [&] {
                QList<LocalSongEntityDB> rows;
                const double t = timeMs([&] { rows = QCoro::waitFor(db->localSong.findAll()); });
                if (rows.size() != count)
                    die("findAll gave the wrong number of rows");
                return t;
            },
            [&] {
                int n = 0;
                const double t = timeMs([&] {
                    if (floor_read_all(floor, "LocalSongEntityDB", &n))
                        die("floor read failed");
                });
                floor_free_rows();
                if (n != count)
                    die("the floor read the wrong number of rows");
                return t;
            });
        report("db-read", ms, floorMs);
    } else {
        QList<SongHashEntityDB> hashes;
        QStringList paths;
        std::vector<QByteArray> pathsUtf8;
        for (int i = 0; i < count; ++i) {
            hashes.append(SongHashEntityDB::fromCreate(QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')),
                                                       QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0')),
                                                       songPath(i)));
            paths.append(songPath(i));
            pathsUtf8.push_back(songPath(i).toUtf8());
        }
        QCoro::waitFor(db->songHash.sets(hashes));
        // The floor's rows are the ones Tesselo wrote, copied over.
        const QByteArray attach = "ATTACH '" + dir.filePath(QStringLiteral("tesselo.db")).toUtf8() + "' AS t";
        if (floor_exec(floor, attach.constData())
            || floor_exec(floor, "INSERT INTO main.\"SongHashDB\" SELECT * FROM t.\"SongHashDB\"")
            || floor_exec(floor, "DETACH t"))
            die("floor fill failed");
        const std::vector<const char *> pathsC = cStrings(pathsUtf8);
        const auto [ms, floorMs] = bestOfPairs(
            [&] {
                QList<std::optional<SongHashEntityDB>> rows;
                const double t = timeMs([&] { rows = QCoro::waitFor(db->songHash.findByPath(paths)); });
                if (rows.size() != count || !rows.constLast())
                    die("findByPath missed rows");
                return t;
            },
            [&] {
                int found = 0;
                const double t = timeMs([&] {
                    if (floor_find_paths(floor, "SongHashDB", count, pathsC.data(), &found))
                        die("floor find failed");
                });
                floor_free_rows();
                if (found != count)
                    die("the floor missed rows");
                return t;
            });
        report("db-find", ms, floorMs);
    }
    floor_close(floor);
    db->close();
    return 0;
}
