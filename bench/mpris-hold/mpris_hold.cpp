// How long the program leaves an MPRIS question unanswered while a large answer arrives: the
// longest answer of one persistent D-Bus client (mpris_probe, a process of its own asking the
// PlaybackStatus every 20 ms over one connection) against the longest answer of the bus daemon
// itself (GetId, asked right after each over the same connection), which is what the bus and the
// machine's load cost any question. The program runs in this process as a user starts it, in a
// home it made itself (a child process makes its database as on a first start, the agreement
// given), its window 1280 × 800.
//
//   bench_mpris_hold lyric   a lyric of 12 MiB of text (some 300,000 lines) from the service (the
//                            playlist runner, tests/fake_playlist_runner, on 127.0.0.1) chosen
//                            while a short lyric is shown, a new lyric each round: with the
//                            now-playing page's lyric tab open (mpris-lyric-tab) and on its cover
//                            tab (mpris-lyric-notab)
//   bench_mpris_hold webdav  a WebDAV folder of 20,000 files (the private Apache of
//                            tests/support/with-webdav.sh, its open share) opened in the folder
//                            browser (mpris-webdav-folder)
//
// Each figure is the median over 3 rounds of the round's longest answer, from the question before
// the change until a second after its rows are there. Each round also tells on the error stream
// the longest the event loop went without turning (a 2 ms timer), and the most CPU time the GUI
// thread spent in one such turn, which the machine's other work does not stretch: a long turn of
// little CPU time is a wait (on a loaded machine, Qt's software painting waits for the threads it
// splits large fills over). Run under dbus-run-session and xvfb-run.
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyGraphicsApi.h"
#include "MyRoute.h"
#include "MusicWarp.h"
#include "SettingStore.h"
#include "WebdavStore.h"
#include "../support/BenchProgram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <time.h>

namespace {

using namespace bench;

constexpr int rounds = 3;
constexpr qint64 lyricTextBytes = 12 * 1024 * 1024;
constexpr int folderEntries = 20000;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

struct Answers {
    double player = -1;
    double bus = -1;
};

int prepare()
{
    DataBaseStore db;
    MyStoreRegistry::put<DataBaseStore>(&db);
    waitVoid(db.initDataBase());
    const QList<qint64> ids{SettingStore::firstStartRow, SettingStore::lastVersionRow};
    const QList<QString> values{QString(), QString::number(TESSELO_VERSION_CODE)};
    for (int i = 0; i < ids.size(); ++i)
        waitVoid(GlobalStore::setSettingValue(ids[i], values[i]));
    MyStoreRegistry::reset();
    db.onClose();
    return 0;
}

// The probe started and answered by the program once; `change` made; then, once `done` holds and
// a second more has passed, the longest answers of the player and of the bus daemon.
Answers probeAround(const std::function<void()> &change, const std::function<bool()> &done)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mpris_probe"), {});
    QByteArray out;
    waitUntil([&] {
        out += probe.readAllStandardOutput();
        return out.contains("ready\n") || probe.state() == QProcess::NotRunning;
    });
    if (!out.contains("ready\n"))
        return {};
    waitUntil([] { return false; }, 500);
    // The longest the event loop went without turning meanwhile (a 2 ms timer), on the clock and
    // in the GUI thread's CPU time (which the machine's other work does not stretch).
    QElapsedTimer tick;
    qint64 longest = 0;
    double longestCpu = 0;
    double longestAt = 0;
    QElapsedTimer since;
    since.start();
    double cpuAt = threadCpuMs();
    QTimer beat;
    beat.setInterval(2);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, tick.nsecsElapsed());
        tick.restart();
        const double now = threadCpuMs();
        if (now - cpuAt > longestCpu)
            longestAt = double(since.elapsed());
        longestCpu = std::max(longestCpu, now - cpuAt);
        cpuAt = now;
    });
    tick.start();
    beat.start();
    change();
    waitUntil(done, 300000);
    if (!done())
        return {};
    waitUntil([] { return false; }, 1000);
    probe.write("stop\n");
    probe.closeWriteChannel();
    waitUntil([&] { return probe.state() == QProcess::NotRunning; }, 30000);
    out += probe.readAllStandardOutput();
    const QString line = QString::fromUtf8(out).section(u'\n', 1, 1);
    static const QRegularExpression figures(QStringLiteral("^player max ([0-9.]+) .*; bus max ([0-9.]+) "));
    const QRegularExpressionMatch m = figures.match(line);
    std::fprintf(stderr, "  %s; the loop's longest turn %.1f ms, %.1f ms of CPU at %.0f ms\n", qPrintable(line), double(longest) / 1e6, longestCpu, longestAt);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

void report(const char *name, const std::vector<Answers> &runs)
{
    std::vector<double> player, bus;
    for (const Answers &a : runs) {
        player.push_back(a.player);
        bus.push_back(a.bus);
    }
    const double a = median(player), b = median(bus);
    std::printf("bench %s: %.1f ms; baseline the bus daemon's longest answer (GetId, same connection): %.1f ms; ratio %.2f\n", name,
                a, b, a / std::max(b, 1.0));
}

SongLyricSrc_c serviceLyric(qint64 lrcid)
{
    return SongLyricSrc_c(QString::number(lrcid), SongAppendLyricInfo_c{MySrcType_e::MyId, std::nullopt});
}

int lyric(const QList<std::pair<qint64, int>> &large)
{
    LyricStore *store = GlobalStore::lyric_s();
    myDetach(MyRoute_c::toNamed(QStringLiteral("/musicWarp")), QStringLiteral("open the page"));
    waitUntil([] { return MyRoute_c::currentRoute() == QLatin1String("/musicWarp"); });
    // The short lyric of the song the user listens to, shown before the large one is chosen.
    LyricSrcEntity_c shortText;
    for (int i = 0; i < 12; ++i)
        shortText.lrc << LyricSrcItemEntity_c{1.0 + 4 * i, QStringLiteral("第 %1 行").arg(i)};
    std::vector<Answers> open, closed;
    for (int r = 0; r < 2 * rounds; ++r) {
        const bool tab = r % 2 == 0;
        MusicWarp::instance()->setCurrentIndex(tab ? 1 : 0);
        store->set_slrc_bySrc(shortText);
        waitUntil([] { return false; }, 2000);
        const qint64 lrcid = large.value(r).first;
        const int lines = large.value(r).second;
        const Answers a = probeAround([&] { myDetach(store->set_slrc(serviceLyric(lrcid)), QStringLiteral("choose the lyric")); },
                                      [&] { return store->lineCount() == lines; });
        if (a.player < 0)
            return std::fprintf(stderr, "mpris-hold: the lyric did not arrive (%d lines)\n", store->lineCount()), 1;
        (tab ? open : closed).push_back(a);
    }
    report("mpris-lyric-tab", open);
    report("mpris-lyric-notab", closed);
    std::printf("(mpris-lyric: a lyric of 12 MiB, %d lines, from the service; target: the player answers within 100 ms)\n",
                large.value(0).second);
    return 0;
}

int webdav(Program &program)
{
    const QString folder = qEnvironmentVariable("TESSELO_WEBDAV_ROOT") + QStringLiteral("/open/many/");
    QDir().mkpath(folder);
    for (int i = 0; i < folderEntries; ++i) {
        QFile f(folder + QStringLiteral("歌曲 %1.mp3").arg(i, 5, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly))
            return std::fprintf(stderr, "mpris-hold: cannot fill the share\n"), 1;
    }
    WebdavEntity_c w;
    w.id = 1;
    w.name = QStringLiteral("bench");
    w.link = qEnvironmentVariable("TESSELO_WEBDAV_HTTP") + QStringLiteral("/open/many");
    // The connection's client, as the store keeps it once one of its songs played.
    if (!wait(GlobalStore::webdav_s()->getClientByInfo(w)))
        return std::fprintf(stderr, "mpris-hold: no client for the share\n"), 1;
    QQuickWindow *window = program.window();
    std::vector<Answers> runs;
    for (int r = 0; r < rounds; ++r) {
        // The folder's entry count in its bar, found once the page is there: a walk of the whole
        // window on every turn of the loop would hold it itself.
        QPointer<QQuickItem> count;
        const Answers a = probeAround(
            [&] { myDetach(MyRoute_c::toNamed(QStringLiteral("/webdav/folders"), QVariant::fromValue(w)), QStringLiteral("open")); },
            [&, checked = QElapsedTimer()]() mutable {
                if (!count && (!checked.isValid() || checked.elapsed() > 200)) {
                    checked.start();
                    QList<QQuickItem *> found;
                    collect(window->contentItem(), QStringLiteral("dirCount"), found);
                    for (QQuickItem *c : std::as_const(found))
                        if (c->isVisible())
                            count = c;
                }
                return count && count->property("text").toString() == QString::number(folderEntries);
            });
        if (a.player < 0)
            return std::fprintf(stderr, "mpris-hold: the folder was not shown\n"), 1;
        runs.push_back(a);
        MyRoute_c::back();
        waitUntil([] { return MyRoute_c::currentRoute() != QLatin1String("/webdav/folders"); });
        waitUntil([] { return false; }, 2000);
    }
    report("mpris-webdav-folder", runs);
    std::printf("(mpris-webdav-folder: %d files; target: the player answers within 100 ms)\n", folderEntries);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> prepared = runIfPrepareChild(argc, argv, prepare))
        return *prepared;
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode != QLatin1String("lyric") && mode != QLatin1String("webdav"))
        return std::fprintf(stderr, "usage: bench_mpris_hold lyric|webdav\n"), 2;
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return std::fprintf(stderr, "mpris-hold: run under dbus-run-session\n"), 2;
    if (mode == QLatin1String("webdav") && qEnvironmentVariableIsEmpty("TESSELO_WEBDAV_HTTP"))
        return std::fprintf(stderr, "mpris-hold: run under tests/support/with-webdav.sh\n"), 77;

    // The service with the large lyric, for the program to reach.
    QProcess runner;
    QList<std::pair<qint64, int>> large;   // lrcid, lines
    if (mode == QLatin1String("lyric")) {
        runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args;
        for (int r = 0; r < 2 * rounds; ++r)
            args << QStringLiteral("--large-lyric=%1").arg(lyricTextBytes);
        runner.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/fake_playlist_runner"), args);
        QString base;
        waitUntil([&] {
            while (runner.canReadLine()) {
                const QString line = QString::fromUtf8(runner.readLine()).trimmed();
                if (line.startsWith(QLatin1String("listening ")))
                    base = line.mid(10);
                else if (line.startsWith(QLatin1String("large lyric ")))
                    large.append({line.section(u' ', 2, 2).toLongLong(), line.section(u' ', 3, 3).toInt()});
            }
            return (!base.isEmpty() && large.size() == 2 * rounds) || runner.state() == QProcess::NotRunning;
        });
        if (base.isEmpty() || large.size() != 2 * rounds)
            return std::fprintf(stderr, "mpris-hold: the playlist runner did not start\n"), 1;
        qputenv("TESSELO_SERVICE_URL", (base + u'/').toUtf8());
    }

    QTemporaryDir dir;
    if (!runChild(dir.path(), {QStringLiteral("--prepare")}))
        return std::fprintf(stderr, "mpris-hold: preparing the home failed\n"), 1;
    homeEnvironment(dir.path());
    int rc = 1;
    {
        Program program;
        if (!program.start())
            return std::fprintf(stderr, "mpris-hold: the program did not start\n"), 1;
        program.window()->resize(1280, 800);
        waitUntil([] { return false; }, 1000);
        rc = mode == QLatin1String("lyric") ? lyric(large) : webdav(program);
        program.app->closeStores();
    }
    if (runner.state() != QProcess::NotRunning) {
        runner.kill();
        runner.waitForFinished(5000);
    }
    return rc;
}
