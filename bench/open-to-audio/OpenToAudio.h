#pragma once

// What the open-to-audio benchmarks share: a running player asked for a song, timed from the
// request to the first sound a listener hears, at the PulseAudio null sink (SinkListener, run
// under tests/support/with-pulse.sh), against the mpv command line player, also running, asked
// for the same media over its IPC socket. Both play to that sink through their normal audio
// output; before each request both are paused and the sink has been silent for a while, and the
// two take turns. The first request of each is left out: it opens the sound output and warms the
// caches, as a player that has played before has them.
//
// Where the time goes is taken alike on both sides from libmpv's events of the load: start-file
// (the load has begun: the program has resolved the source and sent the load), file-loaded (the
// media is open and its streams are known), playback-restart (libmpv starts its output), then the
// first sound. The program's events come to a
// libmpv client of this benchmark's own on the engine's handle, mpv's through its IPC socket.
#include "../support/SinkListener.h"
#include "MyAudioPlayer.h"
#include "MyMpvEngine.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <mpv/client.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace open_to_audio {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

// When each load began and loaded, as libmpv reports it (monotonicNs), kept from any thread.
class LoadTimes {
public:
    void started(qint64 ns) { add(m_started, ns); }
    void loaded(qint64 ns) { add(m_loaded, ns); }
    void restarted(qint64 ns) { add(m_restarted, ns); }
    // The first report at or after fromNs, in ms after it; -1 when none came.
    double startedMs(qint64 fromNs) const { return after(m_started, fromNs); }
    double loadedMs(qint64 fromNs) const { return after(m_loaded, fromNs); }
    double restartedMs(qint64 fromNs) const { return after(m_restarted, fromNs); }

private:
    void add(std::vector<qint64> &to, qint64 ns)
    {
        std::lock_guard lock(m_mutex);
        to.push_back(ns);
    }
    double after(const std::vector<qint64> &times, qint64 fromNs) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::lower_bound(times.begin(), times.end(), fromNs);
        return it == times.end() ? -1 : double(*it - fromNs) / 1e6;
    }
    mutable std::mutex m_mutex;
    std::vector<qint64> m_started, m_loaded, m_restarted;
};

// The program's loads, heard by a client of its own on the engine's libmpv handle, on a thread of
// its own (the engine's events and their order are untouched).
class EngineLoadWatch {
public:
    LoadTimes times;

    bool watch(mpv_handle *core)
    {
        if (!core || m_client)
            return m_client != nullptr;
        m_client = mpv_create_client(core, "bench-watch");
        if (!m_client)
            return false;
        m_thread = std::thread([this] {
            for (;;) {
                const mpv_event *event = mpv_wait_event(m_client, -1);
                const qint64 now = monotonicNs();
                if (!event || event->event_id == MPV_EVENT_SHUTDOWN || m_quit)
                    return;
                if (event->event_id == MPV_EVENT_START_FILE)
                    times.started(now);
                else if (event->event_id == MPV_EVENT_FILE_LOADED)
                    times.loaded(now);
                else if (event->event_id == MPV_EVENT_PLAYBACK_RESTART)
                    times.restarted(now);
            }
        });
        return true;
    }
    ~EngineLoadWatch()
    {
        if (!m_client)
            return;
        m_quit = true;
        mpv_wakeup(m_client);
        m_thread.join();
        mpv_destroy(m_client);
    }

private:
    mpv_handle *m_client = nullptr;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

// The mpv command line player, started idle and paused, asked over its IPC socket.
class RunningMpv {
public:
    LoadTimes times;

    // False when its socket does not answer within a while.
    bool start(const QTemporaryDir &dir)
    {
        const QString socket = dir.filePath(QStringLiteral("mpv.sock"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        // Without its built-in scripts, as the program runs libmpv: each adds a hook of its own to
        // every load, which would make the baseline slower than the library it shares.
        m_process.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--idle=yes"), QStringLiteral("--pause"),
                                                QStringLiteral("--vid=no"), QStringLiteral("--no-terminal"),
                                                QStringLiteral("--load-scripts=no"), QStringLiteral("--ytdl=no"), QStringLiteral("--osc=no"),
                                                QStringLiteral("--load-stats-overlay=no"), QStringLiteral("--load-osd-console=no"),
                                                QStringLiteral("--load-auto-profiles=no"), QStringLiteral("--input-ipc-server=") + socket});
        if (!m_process.waitForStarted())
            return false;
        QObject::connect(&m_ipc, &QLocalSocket::readyRead, [this] { read(); });
        for (int tries = 0; tries < 200 && m_ipc.state() != QLocalSocket::ConnectedState; ++tries) {
            m_ipc.connectToServer(socket);
            if (!m_ipc.waitForConnected(100))
                QThread::msleep(50);
        }
        return m_ipc.state() == QLocalSocket::ConnectedState;
    }
    ~RunningMpv()
    {
        m_ipc.abort();
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Asks it to open the media playing, as a running mpv opens a file it is handed; the moment
    // just before the request went out.
    qint64 open(const QString &address)
    {
        const qint64 t0 = monotonicNs();
        send({QStringLiteral("loadfile"), address, QStringLiteral("replace"), QStringLiteral("pause=no")});
        return t0;
    }
    void pause() { send({QStringLiteral("set_property"), QStringLiteral("pause"), true}); }

private:
    void send(const QJsonArray &command)
    {
        m_ipc.write(QJsonDocument(QJsonObject{{QStringLiteral("command"), command}}).toJson(QJsonDocument::Compact) + '\n');
        m_ipc.flush();
    }
    void read()
    {
        const qint64 now = monotonicNs();
        m_pending += m_ipc.readAll();
        for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
            const QJsonObject line = QJsonDocument::fromJson(m_pending.left(end)).object();
            m_pending.remove(0, end + 1);
            const QString event = line.value(QStringLiteral("event")).toString();
            if (event == QLatin1String("start-file"))
                times.started(now);
            else if (event == QLatin1String("file-loaded"))
                times.loaded(now);
            else if (event == QLatin1String("playback-restart"))
                times.restarted(now);
        }
    }
    QProcess m_process;
    QLocalSocket m_ipc;
    QByteArray m_pending;
};

// One request's times from the request, in ms (-1: did not come). resolved: the program has the
// address the engine opens (where a benchmark can tell).
struct Stages {
    double resolved = -1, started = -1, loaded = -1, restarted = -1, heard = -1;

    // "<heard> ms (<each stage that came> <ms>)"; playback-restart: libmpv starts its output.
    QString text() const
    {
        QStringList parts;
        const std::pair<const char *, double> named[] = {
            {"resolved", resolved}, {"start-file", started}, {"file-loaded", loaded}, {"playback-restart", restarted}};
        for (const auto &[what, ms] : named)
            if (ms >= 0)
                parts << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(ms, 0, 'f', 1);
        return QStringLiteral("%1 ms (%2)").arg(heard, 0, 'f', 1).arg(parts.join(QStringLiteral(", ")));
    }
    // Each stage's median over the requests.
    static Stages medians(const std::vector<Stages> &all)
    {
        Stages m;
        for (double Stages::*field : {&Stages::resolved, &Stages::started, &Stages::loaded, &Stages::restarted, &Stages::heard}) {
            std::vector<double> values;
            for (const Stages &one : all)
                values.push_back(one.*field);
            m.*field = median(values);
        }
        return m;
    }
};

// Lets the event loop run until the sink has been silent for a while.
inline QCoro::Task<> sinkSilence(SinkListener &sink)
{
    for (;;) {
        const qint64 now = monotonicNs();
        co_await MyAudioPlayer_c::sleepMs(300);
        if (!sink.waitFor(now, Sound::Any, 0))
            co_return;
    }
}

// Lets the event loop run until the first sound at or after t0 (at most 20 s): its time in ms
// after t0, or -1. The loop keeps turning meanwhile: the program's player runs on it.
inline QCoro::Task<double> heardAfter(SinkListener &sink, qint64 t0)
{
    while (monotonicNs() - t0 < 20'000'000'000LL) {
        if (const std::optional<qint64> at = sink.waitFor(t0, Sound::Any, 0))
            co_return double(*at - t0) / 1e6;
        co_await MyAudioPlayer_c::sleepMs(2);
    }
    co_return -1.0;
}

// The player asked for a song as the play queue asks for one (PlaylistStore::play_ssong): the
// start is asked for, the stop of what plays goes out with the load, the media starts as it
// opens, doPlay follows.
inline QCoro::Task<bool> askForSong(MyAudioPlayer_c *player, QList<SongAudioSrc_c> sources)
{
    player->startAsked();
    QCoro::Task<> stopping = player->stopForNewSource();
    // The arguments are made outside the co_await expression (GCC 12 miscompiles braced lists there).
    const QString songId = QStringLiteral("1"), none;
    const MyAudioPlayer_c::OnResolved noHook;
    const bool opened = co_await player->resetSource(songId, sources, noHook, none, none, none, MyAudioQuality_e::Upper, true);
    co_await std::move(stopping);
    if (opened)
        player->doPlay();
    co_return opened;
}

// `runs` requests of each side after one left out, taking turns; prints each pair and the
// medians of the stages to the error stream and the figure to the output. Non-zero on failure.
// resolvedAfter: ms from a request's moment until the program had the address (-1: unknown).
inline QCoro::Task<int> compare(const char *name, const QString &baseline, int runs, MyAudioPlayer_c *player,
                                QList<SongAudioSrc_c> sources, QString mpvAddress,
                                std::function<double(qint64 requestNs)> resolvedAfter = {})
{
    SinkListener sink;
    if (!sink.flowing(5000)) {
        std::fprintf(stderr, "%s: the sink's monitor gives nothing (run under tests/support/with-pulse.sh)\n", name);
        co_return 1;
    }
    QTemporaryDir dir;
    RunningMpv mpv;
    if (!mpv.start(dir)) {
        std::fprintf(stderr, "%s: mpv's IPC socket did not answer\n", name);
        co_return 1;
    }
    EngineLoadWatch engine;
    std::vector<Stages> ours, theirs;
    std::fprintf(stderr, "%s: load average before %s\n", name, qPrintable(loadAverage()));
    for (int i = 0; i <= runs; ++i) {
        co_await sinkSilence(sink);
        Stages a;
        const qint64 t0 = monotonicNs();
        if (!co_await askForSong(player, sources)) {
            std::fprintf(stderr, "%s: the program did not open the song\n", name);
            co_return 1;
        }
        a.heard = co_await heardAfter(sink, t0);
        // The handle exists once the first load has been sent; its events are watched from the
        // second request on, the first being left out anyway.
        engine.watch(static_cast<MyMpvEngine_c *>(player->engine())->handle());
        a.resolved = resolvedAfter ? resolvedAfter(t0) : -1;
        a.started = engine.times.startedMs(t0);
        a.loaded = engine.times.loadedMs(t0);
        a.restarted = engine.times.restartedMs(t0);

        co_await player->pause(false);
        co_await sinkSilence(sink);
        Stages b;
        const qint64 t1 = mpv.open(mpvAddress);
        b.heard = co_await heardAfter(sink, t1);
        mpv.pause();
        b.started = mpv.times.startedMs(t1);
        b.loaded = mpv.times.loadedMs(t1);
        b.restarted = mpv.times.restartedMs(t1);
        if (a.heard < 0 || b.heard < 0) {
            std::fprintf(stderr, "%s: %s was not heard\n", name, a.heard < 0 ? "the program" : "mpv");
            co_return 1;
        }
        std::fprintf(stderr, "%s run %d: ours %s; mpv %s%s\n", name, i, qPrintable(a.text()), qPrintable(b.text()),
                     i == 0 ? " (left out)" : "");
        if (i > 0) {
            ours.push_back(a);
            theirs.push_back(b);
        }
    }
    const Stages x = Stages::medians(ours), y = Stages::medians(theirs);
    std::fprintf(stderr, "%s medians: ours %s; mpv %s; load average %s\n", name, qPrintable(x.text()), qPrintable(y.text()),
                 qPrintable(loadAverage()));
    std::printf("bench %s: %.1f ms; baseline %s: %.1f ms; ratio %.2f\n", name, x.heard, qPrintable(baseline), y.heard,
                x.heard / y.heard);
    std::fflush(stdout);
    co_return 0;
}

} // namespace open_to_audio
