// Sound benchmarks: when a listener first hears what was asked for, measured on the PulseAudio
// null sink that the program plays to (run under tests/support/with-pulse.sh and a session bus),
// against the mpv command line player with the same files on the same sink.
//
//   bench_sound launch   exec of the program with two files (a WAV and a FLAC of 60 s each) in
//                        a home whose first start was accepted -> the first sound at the sink;
//                        mpv: exec with the same two files -> its first sound
//   bench_sound next     MPRIS Next while the first file plays -> the second file heard; mpv:
//                        "playlist-next" over its IPC socket -> the second file heard
//
// The sink's monitor is read by parec in blocks of 10 ms (441 samples) on a thread of its own,
// which stamps every block as it arrives. A block is sound when a sample reaches -60 dBFS; the
// first file is a 440 Hz tone and the second an 880 Hz tone, told apart by the sign changes in a
// block (about 9 and 18). Each figure is the median of several runs, the two sides taking turns.
#include "MyDataBase_c.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <signal.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = kRate / 100;
constexpr int kRuns = 7;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

enum class Heard { Silence, Low, High };

struct Block {
    qint64 atNs;
    Heard heard;
};

// Reads the sink's monitor for its whole life and keeps every block's time and kind.
class SinkListener {
public:
    SinkListener()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            const QByteArray monitor = qgetenv("TESSELO_PULSE_MONITOR");
            execlp("parec", "parec", "--latency-msec=10", "-d", monitor.constData(), "--raw", "--rate=44100",
                   "--channels=1", "--format=s16le", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_fd = fds[0];
        m_thread = std::thread([this] { readLoop(); });
    }
    ~SinkListener()
    {
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }

    // The time of the first block after fromNs that satisfies want, or nothing within timeoutMs.
    template <typename Pred>
    std::optional<qint64> waitFor(qint64 fromNs, Pred want, int timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::size_t seen = 0;
        for (;;) {
            for (; seen < m_blocks.size(); ++seen)
                if (m_blocks[seen].atNs >= fromNs && want(m_blocks[seen].heard))
                    return m_blocks[seen].atNs;
            if (m_cv.wait_until(lock, deadline) == std::cv_status::timeout && seen == m_blocks.size())
                return std::nullopt;
        }
    }

private:
    void readLoop()
    {
        std::vector<qint16> block(kBlock);
        std::size_t filled = 0;
        for (;;) {
            const ssize_t n = read(m_fd, reinterpret_cast<char *>(block.data()) + filled, kBlock * 2 - filled);
            if (n <= 0)
                return;
            filled += std::size_t(n);
            if (filled < std::size_t(kBlock) * 2)
                continue;
            filled = 0;
            // The block's first sample sounded one block before its last arrived.
            const qint64 at = monotonicNs() - 10'000'000;
            int peak = 0, crossings = 0, last = 0;
            for (const qint16 s : block) {
                peak = std::max(peak, std::abs(int(s)));
                const int sign = s > 0 ? 1 : s < 0 ? -1 : 0;
                if (sign != 0) {
                    if (last != 0 && sign != last)
                        ++crossings;
                    last = sign;
                }
            }
            const Heard heard = peak < 33 ? Heard::Silence : crossings >= 13 ? Heard::High : Heard::Low;
            std::lock_guard lock(m_mutex);
            m_blocks.push_back({at, heard});
            m_cv.notify_all();
        }
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Block> m_blocks;
};

bool ffmpeg(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("ffmpeg"),
                             QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                         QStringLiteral("-y")} + args) == 0;
}

// Lets the event loop run (D-Bus, process output) for a while.
void spin(int ms)
{
    const qint64 until = monotonicNs() + qint64(ms) * 1'000'000;
    while (monotonicNs() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

void stopProcess(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

struct Bench {
    QTemporaryDir dir;
    QString a, b;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    SinkListener sink;

    bool prepare()
    {
        a = dir.filePath(QStringLiteral("a.wav"));
        b = dir.filePath(QStringLiteral("b.flac"));
        // Stereo, at -6 dBFS (the sine source makes -18 dBFS); the files are larger than the smallest
        // size the program accepts.
        if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:sample_rate=44100:duration=60"), QStringLiteral("-ac"),
                     QStringLiteral("2"), QStringLiteral("-af"), QStringLiteral("volume=4"), a})
            || !ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("sine=frequency=880:sample_rate=44100:duration=60"), QStringLiteral("-ac"),
                        QStringLiteral("2"), QStringLiteral("-af"), QStringLiteral("volume=4"), b}))
            return false;
        const QString home = dir.filePath(QStringLiteral("home"));
        QDir().mkpath(home + QStringLiteral("/Documents/database/sqlite"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("TESSELO_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9/"));
        // The first start was accepted and this version has started before.
        auto db = MyDataBase_c::openHere(home + QStringLiteral("/Documents/database/sqlite/")
                                         + QString::fromLatin1(MyDataBase_c::fileName));
        QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(QStringLiteral("false"), 1200000),
                                       SingletionEntityDB::fromCreate(QStringLiteral("800"), 1200005)};
        db->singletion.setsSync(rows);
        db->close();
        // The sink is awake and read before the first run.
        return sink.waitFor(0, [](Heard) { return true; }, 5000).has_value();
    }

    QString tesselo() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tesselo"); }

    // Starts a player on the two files; the time just before the start.
    qint64 start(QProcess &p, const QString &program, const QStringList &args)
    {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setProgram(program);
        p.setArguments(args);
        const qint64 t0 = monotonicNs();
        p.start();
        return t0;
    }

    QStringList mpvArgs(const QString &socket) const
    {
        return {QStringLiteral("--no-config"), QStringLiteral("--vid=no"), QStringLiteral("--no-terminal"),
                QStringLiteral("--input-ipc-server=") + socket, a, b};
    }

    // ms from t0 to the first block of the wanted kind, or -1.
    template <typename Pred>
    double heardAfter(qint64 t0, Pred want)
    {
        const std::optional<qint64> at = sink.waitFor(t0, want, 20000);
        return at ? double(*at - t0) / 1e6 : -1;
    }

    // Waits until the sink has been silent for a while (the last player's sound is gone).
    void waitSilence()
    {
        for (;;) {
            const qint64 now = monotonicNs();
            spin(300);
            if (!sink.waitFor(now, [](Heard h) { return h != Heard::Silence; }, 0))
                return;
        }
    }
};

std::optional<QString> mprisPlayer()
{
    const QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames().value();
    for (const QString &n : names)
        if (n.startsWith(QLatin1String("org.mpris.MediaPlayer2.")))
            return n;
    return std::nullopt;
}

// One run of one player: start it on the two files, then measure from the moment `from`
// returns (the start itself when there is none) to the first block that `want` accepts.
// -1 and a message when a step does not come.
using Step = std::function<std::optional<qint64>(qint64 startedNs)>;
double measureOnce(Bench &bench, const QString &program, const QStringList &args, const Step &from,
                   const std::function<bool(Heard)> &want, const char *what)
{
    bench.waitSilence();
    QProcess p;
    const qint64 started = bench.start(p, program, args);
    const std::optional<qint64> t0 = from ? from(started) : std::optional<qint64>(started);
    const double ms = t0 ? bench.heardAfter(*t0, want) : -1;
    stopProcess(p);
    if (ms < 0)
        std::fprintf(stderr, "%s: %s was not heard\n", what, qPrintable(program));
    return ms;
}

// Both players in turns; the first round warms the file caches and is not counted.
int compare(Bench &bench, const char *name, const QString &baseline, const Step &tesseloFrom, const Step &mpvFrom,
            const std::function<bool(Heard)> &want)
{
    std::vector<double> ours, theirs;
    const QString socket = bench.dir.filePath(QStringLiteral("mpv.sock"));
    for (int i = 0; i <= kRuns; ++i) {
        const double a = measureOnce(bench, bench.tesselo(), {bench.a, bench.b}, tesseloFrom, want, name);
        const double b = measureOnce(bench, QStringLiteral("mpv"), bench.mpvArgs(socket), mpvFrom, want, name);
        if (a < 0 || b < 0)
            return 1;
        if (i > 0) {
            ours.push_back(a);
            theirs.push_back(b);
        }
    }
    const double x = median(ours), y = median(theirs);
    std::printf("bench %s: %.1f ms; baseline %s: %.1f ms; ratio %.2f\n", name, x, qPrintable(baseline), y, x / y);
    return 0;
}

int launch(Bench &bench)
{
    return compare(bench, "launch-to-sound", QStringLiteral("mpv with the same files"), {}, {},
                   [](Heard h) { return h != Heard::Silence; });
}

int next(Bench &bench)
{
    // Each player plays its first file for a while (past the start's fade and the guard against
    // rapid steps), then is asked for the next.
    const auto firstHeard = [&bench](qint64 since) {
        return bench.heardAfter(since, [](Heard h) { return h == Heard::Low; }) >= 0;
    };
    const Step tesseloNext = [&](qint64 started) -> std::optional<qint64> {
        if (!firstHeard(started))
            return std::nullopt;
        std::optional<QString> service;
        for (int tries = 0; tries < 100 && !service; ++tries) {
            spin(50);
            service = mprisPlayer();
        }
        spin(1500);
        if (!service)
            return std::nullopt;
        const QDBusMessage call = QDBusMessage::createMethodCall(*service, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                                 QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                                                 QStringLiteral("Next"));
        const qint64 t0 = monotonicNs();
        QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
        return t0;
    };
    const QString socket = bench.dir.filePath(QStringLiteral("mpv.sock"));
    auto ipc = std::make_shared<QLocalSocket>();   // open until the next run
    const Step mpvNext = [&](qint64 started) -> std::optional<qint64> {
        if (!firstHeard(started))
            return std::nullopt;
        ipc->abort();
        for (int tries = 0; tries < 100 && ipc->state() != QLocalSocket::ConnectedState; ++tries) {
            ipc->connectToServer(socket);
            if (!ipc->waitForConnected(100))
                spin(50);
        }
        spin(1500);
        const qint64 t0 = monotonicNs();
        ipc->write("{\"command\":[\"playlist-next\"]}\n");
        ipc->flush();
        return t0;
    };
    return compare(bench, "next-to-sound", QStringLiteral("mpv playlist-next over IPC"), tesseloNext, mpvNext,
                   [](Heard h) { return h == Heard::High; });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (mode != QLatin1String("launch") && mode != QLatin1String("next")) {
        std::fprintf(stderr, "usage: bench_sound launch|next\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        || qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_sound: needs tests/support/with-pulse.sh, a session bus and an X display\n");
        return 2;
    }
    Bench bench;
    if (!bench.prepare()) {
        std::fprintf(stderr, "bench_sound: could not prepare the files, the home or the sink\n");
        return 1;
    }
    return mode == QLatin1String("launch") ? launch(bench) : next(bench);
}
