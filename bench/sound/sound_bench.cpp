// Sound benchmarks: when a listener first hears what was asked for, measured on the PulseAudio
// null sink that the program plays to (run under tests/support/with-pulse.sh, a session bus and
// an X display), against the mpv command line player with the same files on the same sink.
//
// The program runs in homes it made itself, as a listener's: a first start with three files
// (a 440 Hz WAV, an 880 Hz FLAC and another 440 Hz WAV, 60 s each), the agreement answered with
// "同意并进入" (clicked on the screen), the three played one after the other through MPRIS Next,
// then the program ended: by MPRIS Quit, by SIGTERM (as a desktop session at logout) or by
// SIGKILL. Every run starts from a copy of such a home (and of the runtime folder it left), so
// each home is measured as it was left. Each home gives its own figure:
//
//   bench_sound launch   exec of the program with the first two files -> the first sound at the
//                        sink; mpv: exec with the same two files -> its first sound
//   bench_sound next     MPRIS Next while the first file plays -> the second file heard; mpv:
//                        "playlist-next" over its IPC socket -> the second file heard
//   bench_sound bili     MPRIS Next while a part of a Bilibili video plays (P1, 440 Hz) -> the
//                        next song, that video's part P3 (880 Hz), heard: its play address asked of
//                        the fake Bilibili (build/tests/fake_bili_runner) and its DASH audio
//                        streamed with the main-site headers; mpv: the same address loaded over its
//                        IPC socket with the same Referer and User-Agent while the first file plays.
//                        Its home is the Quit home in which the listener then installed Bilibili,
//                        made a local playlist of P3 and P1 and played P1 (bench_bili_home, with the
//                        fake service of build/tests/fake_playlist_runner); P3 was never played there.
//
// The sink's monitor is read and every sample timed by the SinkListener of bench/support: the
// first file is a 440 Hz tone and the second an 880 Hz tone, told apart by the length of their
// half-periods, and a tone is timed from its first loud sample. Each figure is the median of
// several runs, the two sides taking turns; every run's pair goes to the error stream, with the
// machine's load average.
#include "../../tests/support/StopProcess.h"
#include "../support/SinkListener.h"
#include "MyDataBase_c.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRuns = 7;       // per home and player, after one round not counted
constexpr int kNextRuns = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool ffmpeg(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("ffmpeg"),
                             QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                         QStringLiteral("-y")} + args) == 0;
}

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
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

// Lets the event loop run until `met` holds, at most ms; whether it held.
bool spinUntil(const std::function<bool()> &met, int ms)
{
    const qint64 until = monotonicNs() + qint64(ms) * 1'000'000;
    while (!met()) {
        if (monotonicNs() > until)
            return false;
        spin(50);
    }
    return true;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

std::optional<QString> mprisPlayer()
{
    const QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames().value();
    for (const QString &n : names)
        if (n.startsWith(QLatin1String("org.mpris.MediaPlayer2.")))
            return n;
    return std::nullopt;
}

// Calls a method of the running player's MPRIS object without waiting for its answer; false when
// no player is on the bus within a while.
bool callMpris(const QString &interface, const QString &method)
{
    std::optional<QString> service;
    spinUntil([&service] { return (service = mprisPlayer()).has_value(); }, 15000);
    if (!service)
        return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(*service, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                             interface, method);
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
    return true;
}

// The title MPRIS gives for the playing track (empty when none, or no player is on the bus).
QString mprisTitle()
{
    const std::optional<QString> service = mprisPlayer();
    if (!service)
        return {};
    QDBusMessage get = QDBusMessage::createMethodCall(*service, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Metadata");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    QVariantMap metadata;
    value.value<QDBusArgument>() >> metadata;
    return metadata.value(QStringLiteral("xesam:title")).toString();
}

// How a listener's home was left.
enum class Ending { Quit, Term, Kill };

struct Home {
    const char *name;   // in the figure's name
    Ending ending;
    QString dir;        // the home as the program left it: home/ and run/ (its runtime folder)
};

struct Bench {
    QTemporaryDir dir;
    QString a, b, c;
    SinkListener sink;
    std::vector<Home> homes;

    bool prepare()
    {
        a = dir.filePath(QStringLiteral("a.wav"));
        b = dir.filePath(QStringLiteral("b.flac"));
        c = dir.filePath(QStringLiteral("c.wav"));
        // Stereo, at -6 dBFS (the sine source makes -18 dBFS); the files are larger than the smallest
        // size the program accepts.
        const auto tone = [](int hz, const QString &file) {
            return ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=60").arg(hz), QStringLiteral("-ac"),
                           QStringLiteral("2"), QStringLiteral("-af"), QStringLiteral("volume=4"), file});
        };
        if (!tone(440, a) || !tone(880, b) || !tone(440, c))
            return false;
        // The sink is awake and read before anything plays.
        return sink.flowing(5000);
    }

    // The homes a listener has, each made by the program itself; `onlyQuit`: the one left by Quit.
    bool makeHomes(bool onlyQuit)
    {
        homes = {{"quit", Ending::Quit, dir.filePath(QStringLiteral("made-quit"))},
                 {"sigterm", Ending::Term, dir.filePath(QStringLiteral("made-sigterm"))},
                 {"sigkill", Ending::Kill, dir.filePath(QStringLiteral("made-sigkill"))}};
        if (onlyQuit)
            homes.resize(1);
        for (const Home &home : homes)
            if (!makeHome(home))
                return false;
        return true;
    }

    QString tesselo() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tesselo"); }

    // The environment of a program whose home and runtime folder are under `root`.
    static QProcessEnvironment envAt(const QString &root)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = root + QStringLiteral("/home");
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
        env.insert(QStringLiteral("TESSELO_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9/"));
        return env;
    }

    static bool logged(const QString &root, const char *prefix)
    {
        QFile log(root + QStringLiteral("/home/Documents/lorimel/log/info.log"));
        return log.open(QIODevice::ReadOnly) && log.readAll().contains(prefix);
    }

    // Whether the program's database holds the first-start row (the agreement was given).
    static bool agreed(const QString &root)
    {
        const QByteArray file = QFile::encodeName(root + QStringLiteral("/home/Documents/database/sqlite/")
                                                  + QString::fromLatin1(MyDataBase_c::fileName));
        sqlite3 *db = nullptr;
        bool found = false;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 2000);
            sqlite3_stmt *query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT 1 FROM SingletionDB WHERE id = 1200000", -1, &query, nullptr) == SQLITE_OK)
                found = sqlite3_step(query) == SQLITE_ROW;
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
        return found;
    }

    // Clicks "同意并进入": the agreement's confirm button is the one wide area of the theme's
    // accent colour on the screen (the links in it are thin text, the page behind it is dimmed).
    bool clickAgree()
    {
        const QString shot = dir.filePath(QStringLiteral("screen.png"));
        if (!run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}))
            return false;
        const QImage image(shot);
        qint64 sumX = 0, sumY = 0, count = 0;
        for (int y = 0; y < image.height(); ++y) {
            int runStart = -1;
            for (int x = 0; x <= image.width(); ++x) {
                const QRgb px = x < image.width() ? image.pixel(x, y) : 0;
                const bool accent = x < image.width() && qAbs(qRed(px) - 102) < 12 && qAbs(qGreen(px) - 204) < 12
                                    && qAbs(qBlue(px) - 255) < 12;
                if (accent && runStart < 0)
                    runStart = x;
                if (!accent && runStart >= 0) {
                    if (x - runStart >= 60) {
                        sumX += qint64(x + runStart - 1) * (x - runStart) / 2;
                        sumY += qint64(y) * (x - runStart);
                        count += x - runStart;
                    }
                    runStart = -1;
                }
            }
        }
        if (count < 1000)
            return false;
        return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(sumX / count),
                                               QString::number(sumY / count), QStringLiteral("click"), QStringLiteral("1")});
    }

    // A first start as a listener's: agreed to, three songs heard, then ended as the home says.
    bool makeHome(const Home &home)
    {
        QDir().mkpath(home.dir + QStringLiteral("/home"));
        QDir().mkpath(home.dir + QStringLiteral("/run"));
        QFile::setPermissions(home.dir + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess p;
        p.setProcessEnvironment(envAt(home.dir));
        p.setWorkingDirectory(dir.path());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        const qint64 started = monotonicNs();
        p.start(tesselo(), {a, b, c});
        const auto fail = [&](const char *what) {
            std::fprintf(stderr, "bench_sound: making the %s home: %s\n", home.name, what);
            p.kill();
            p.waitForFinished(5000);
            return false;
        };
        if (!spinUntil([&] { return logged(home.dir, "first-start agreement asked"); }, 60000))
            return fail("the agreement was not asked");
        for (int tries = 0; !agreed(home.dir); ++tries) {
            if (tries == 10)
                return fail("\"同意并进入\" could not be clicked");
            spin(1000);   // the dialog has come in
            clickAgree();
            spinUntil([&] { return agreed(home.dir); }, 3000);
        }
        if (!sink.waitFor(started, Sound::Low, 30000) || !spinUntil([] { return mprisTitle() == QLatin1String("a"); }, 30000))
            return fail("the first song was not heard");
        spin(2000);
        qint64 asked = monotonicNs();
        if (!callMpris(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Next"))
            || !sink.waitFor(asked, Sound::High, 20000))
            return fail("the second song was not heard");
        spin(2000);
        asked = monotonicNs();
        if (!callMpris(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Next"))
            || !sink.waitFor(asked, Sound::Low, 20000))
            return fail("the third song was not heard");
        spin(2000);
        switch (home.ending) {
        case Ending::Quit: callMpris(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit")); break;
        case Ending::Term: p.terminate(); break;
        case Ending::Kill: p.kill(); break;
        }
        if (!p.waitForFinished(20000))
            return fail("the program did not end");
        return true;
    }

    // A fresh copy of the home as it was left, for one run; its root.
    QString copyHome(const Home &home)
    {
        const QString root = dir.filePath(QStringLiteral("run-home"));
        QDir(root).removeRecursively();
        if (!run(QStringLiteral("cp"), {QStringLiteral("-a"), home.dir, root}))
            std::fprintf(stderr, "bench_sound: could not copy the %s home\n", home.name);
        return root;
    }

    // Starts a player; the time just before the start.
    qint64 start(QProcess &p, const QString &program, const QStringList &args, const QProcessEnvironment &env)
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

    // ms from t0 to the first sound of the wanted kind, or -1.
    double heardAfter(qint64 t0, Sound want)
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
            if (!sink.waitFor(now, Sound::Any, 0))
                return;
        }
    }
};

// One run of one player: start it on the two files, then measure from the moment `from`
// returns (the start itself when there is none) to the first block that `want` accepts.
// -1 and a message when a step does not come.
using Step = std::function<std::optional<qint64>(qint64 startedNs)>;
double measureOnce(Bench &bench, const QString &program, const QStringList &args, const QProcessEnvironment &env,
                   const Step &from, Sound want, const char *what)
{
    bench.waitSilence();
    QProcess p;
    const qint64 started = bench.start(p, program, args, env);
    const std::optional<qint64> t0 = from ? from(started) : std::optional<qint64>(started);
    const double ms = t0 ? bench.heardAfter(*t0, want) : -1;
    stopProcess(p);
    if (ms < 0)
        std::fprintf(stderr, "%s: %s was not heard\n", what, qPrintable(program));
    return ms;
}

// Both players in turns, in each home; the first round warms the file caches and is not counted.
int compare(Bench &bench, const char *name, int runs, const QString &baseline, const Step &tesseloFrom,
            const Step &mpvFrom, Sound want)
{
    const QString socket = bench.dir.filePath(QStringLiteral("mpv.sock"));
    std::fprintf(stderr, "%s: load average before %s\n", name, qPrintable(loadAverage()));
    for (const Home &home : bench.homes) {
        std::vector<double> ours, theirs;
        for (int i = 0; i <= runs; ++i) {
            const QProcessEnvironment env = Bench::envAt(bench.copyHome(home));
            const double x = measureOnce(bench, bench.tesselo(), {bench.a, bench.b}, env, tesseloFrom, want, name);
            const double y = measureOnce(bench, QStringLiteral("mpv"), bench.mpvArgs(socket), env, mpvFrom, want, name);
            if (x < 0 || y < 0)
                return 1;
            if (i > 0) {
                ours.push_back(x);
                theirs.push_back(y);
            }
        }
        // Every run on the error stream, for a look at how they spread.
        QString each;
        for (std::size_t i = 0; i < ours.size(); ++i)
            each += QStringLiteral(" %1/%2").arg(ours[i], 0, 'f', 1).arg(theirs[i], 0, 'f', 1);
        std::fprintf(stderr, "%s.%s runs (ours/baseline, ms):%s; load average %s\n", name, home.name, qPrintable(each),
                     qPrintable(loadAverage()));
        const double x = median(ours), y = median(theirs);
        std::printf("bench %s.%s: %.1f ms; baseline %s: %.1f ms; ratio %.2f\n", name, home.name, x, qPrintable(baseline),
                    y, x / y);
        std::fflush(stdout);
    }
    return 0;
}

int launch(Bench &bench)
{
    return compare(bench, "launch-to-sound", kRuns, QStringLiteral("mpv with the same files"), {}, {}, Sound::Any);
}

int next(Bench &bench)
{
    // Each player plays its first file for a while (past the start's fade and the guard against
    // rapid steps), then is asked for the next.
    const auto firstHeard = [&bench](qint64 since) { return bench.heardAfter(since, Sound::Low) >= 0; };
    const Step tesseloNext = [&](qint64 started) -> std::optional<qint64> {
        // Heard, and the play queue has taken the file over (the title is the file's): the queue
        // it steps in holds both files.
        if (!firstHeard(started) || !spinUntil([] { return mprisTitle() == QLatin1String("a"); }, 30000))
            return std::nullopt;
        spin(1500);
        const qint64 t0 = monotonicNs();
        if (!callMpris(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Next")))
            return std::nullopt;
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
    return compare(bench, "next-to-sound", kNextRuns, QStringLiteral("mpv playlist-next over IPC"), tesseloNext,
                   mpvNext, Sound::High);
}


// A fake's runner (build/tests/), its request lines kept as they come.
struct Runner {
    QProcess process;
    QStringList lines;   // what it printed

    // Starts it; false unless it says "listening" within a while (it makes its media first).
    bool start(const QString &name, const QStringList &args)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/") + name, args);
        if (!process.waitForStarted())
            return false;
        for (int i = 0; i < 1200; ++i) {
            read();
            if (!listening().isEmpty())
                return true;
            process.waitForReadyRead(100);
        }
        return false;
    }
    // Its "listening …" line.
    QString listening() const
    {
        const auto it = std::find_if(lines.cbegin(), lines.cend(), [](const QString &l) { return l.startsWith(QLatin1String("listening")); });
        return it == lines.cend() ? QString() : *it;
    }
    void read()
    {
        // What it printed while this thread waited on the sink is still in the pipe.
        while (process.waitForReadyRead(50)) {
        }
        while (process.canReadLine())
            lines << QString::fromUtf8(process.readLine()).trimmed();
    }
    // The lines so far that hold every one of `words`.
    qsizetype count(const QStringList &words)
    {
        read();
        return std::count_if(lines.cbegin(), lines.cend(), [&words](const QString &line) {
            return std::all_of(words.cbegin(), words.cend(), [&line](const QString &w) { return line.contains(w); });
        });
    }
    ~Runner() { stopProcess(process); }
};

// The fake Bilibili and the fake service, their addresses in the environment the program runs in.
struct Fakes {
    Runner bili, service;
    QString api, www;

    bool start(const QString &mediaFolder, QProcessEnvironment &env)
    {
        if (!bili.start(QStringLiteral("fake_bili_runner"), {mediaFolder}) || !service.start(QStringLiteral("fake_playlist_runner"), {}))
            return false;
        for (const QString &line : std::as_const(bili.lines)) {
            const QString name = line.section(u'=', 0, 0), value = line.section(u'=', 1);
            if (name.startsWith(QLatin1String("TESSELO_BILI_")))
                env.insert(name, value);
            if (name == QLatin1String("TESSELO_BILI_API_URL"))
                api = value;
            if (name == QLatin1String("TESSELO_BILI_WWW_URL"))
                www = value;
        }
        env.insert(QStringLiteral("TESSELO_SERVICE_URL"), service.listening().section(u' ', 1) + u'/');
        return !api.isEmpty() && !www.isEmpty();
    }
};

const char *kBrowserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                            "Chrome/95.0.4638.69 Safari/537.36";

struct PartAddress {
    qint64 cid = 0;
    QString address;
};

// P3's part id and the address of its DASH audio as the fake gives them (the part list, then the
// play address).
std::optional<PartAddress> partAddress(const Fakes &fake)
{
    QNetworkAccessManager nam;
    const auto getJson = [&](const QString &url) -> QJsonDocument {
        QNetworkRequest rq{QUrl(url)};
        rq.setRawHeader("Referer", (fake.www + u'/').toUtf8());
        rq.setRawHeader("Origin", fake.www.toUtf8());
        rq.setRawHeader("User-Agent", kBrowserAgent);
        QNetworkReply *reply = nam.get(rq);
        while (!reply->isFinished())
            spin(10);
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        reply->deleteLater();
        return doc;
    };
    const QJsonArray pages = getJson(fake.api + QStringLiteral("/x/player/pagelist?bvid=BV1tH4y1a7Q3"))[QStringLiteral("data")].toArray();
    if (pages.size() < 3)
        return std::nullopt;
    PartAddress part;
    part.cid = pages[2][QStringLiteral("cid")].toInteger();
    const QJsonDocument play = getJson(fake.api + QStringLiteral("/x/player/playurl?bvid=BV1tH4y1a7Q3&cid=%1&fnval=80").arg(part.cid));
    part.address = play[QStringLiteral("data")][QStringLiteral("dash")][QStringLiteral("audio")][0][QStringLiteral("baseUrl")].toString();
    return part.address.isEmpty() ? std::nullopt : std::optional<PartAddress>(part);
}

// The Quit home, in which the listener then made the playlist of P3 and P1 and played P1.
bool makeBiliHome(Bench &bench, const Home &quit, const Home &bili, const QProcessEnvironment &fakesEnv)
{
    if (!run(QStringLiteral("cp"), {QStringLiteral("-a"), quit.dir, bili.dir}))
        return false;
    QProcessEnvironment env = Bench::envAt(bili.dir);
    for (const QString &name : fakesEnv.keys())
        if (name.startsWith(QLatin1String("TESSELO_BILI_")) || name == QLatin1String("TESSELO_SERVICE_URL"))
            env.insert(name, fakesEnv.value(name));
    QProcess maker;
    maker.setProcessEnvironment(env);
    maker.setWorkingDirectory(bench.dir.path());
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.setStandardOutputFile(QProcess::nullDevice());
    maker.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bili_home"));
    if (!maker.waitForStarted())
        return false;
    spinUntil([&maker] { return maker.state() == QProcess::NotRunning; }, 300000);
    if (maker.state() != QProcess::NotRunning) {
        stopProcess(maker);
        return false;
    }
    return maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0;
}

int bili(Bench &bench)
{
    Fakes fake;
    QProcessEnvironment env = Bench::envAt(bench.dir.filePath(QStringLiteral("run-home")));
    if (!fake.start(bench.dir.filePath(QStringLiteral("bili-media")), env)) {
        std::fprintf(stderr, "bench_sound: the fakes did not start (build the tests first)\n");
        return 1;
    }
    const Home home{"bili", Ending::Quit, bench.dir.filePath(QStringLiteral("made-bili"))};
    if (!makeBiliHome(bench, bench.homes.front(), home, env)) {
        std::fprintf(stderr, "bench_sound: making the bili home failed\n");
        return 1;
    }
    const std::optional<PartAddress> part = partAddress(fake);
    if (!part) {
        std::fprintf(stderr, "bench_sound: the fake Bilibili gave no address\n");
        return 1;
    }
    const QStringList asksP3{QStringLiteral("/x/player/playurl"), QStringLiteral("cid=%1&").arg(part->cid)};
    const auto call = [](const QString &service, const char *method) {
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(service, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                                         QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                                                         QString::fromLatin1(method)),
                                           QDBus::NoBlock);
    };
    std::vector<double> ours, theirs;
    const QString socket = bench.dir.filePath(QStringLiteral("mpv.sock"));
    for (int i = 0; i <= kRuns; ++i) {
        // Each run starts from the same home: P1 current, P3 not yet resolved.
        bench.copyHome(home);
        bench.waitSilence();
        QProcess program;
        const qint64 started = bench.start(program, bench.tesselo(), {}, env);
        std::optional<QString> service;
        for (int tries = 0; tries < 400 && !service; ++tries) {
            spin(50);
            service = mprisPlayer();
        }
        double a = -1;
        const qsizetype asked = fake.bili.count(asksP3);
        const char *missed = "the player on the bus";
        if (service) {
            call(*service, "Play");
            missed = "P1 after Play";
            if (bench.heardAfter(started, Sound::Low) >= 0) {
                spin(1500);
                const qint64 t0 = monotonicNs();
                call(*service, "Next");
                missed = "P3 after Next";
                a = bench.heardAfter(t0, Sound::High);
            }
        }
        if (a < 0) {
            std::fprintf(stderr, "bili-to-sound: run %d: no %s (MPRIS title \"%s\")\n", i, missed, qPrintable(mprisTitle()));
            // The program's own account of the run.
            for (const char *log : {"info", "error"}) {
                QFile file(bench.dir.filePath(QStringLiteral("run-home/home/Documents/lorimel/log/%1.log").arg(QLatin1String(log))));
                if (file.open(QIODevice::ReadOnly))
                    std::fprintf(stderr, "%s.log:\n%s\n", log, file.readAll().right(6000).constData());
            }
        }
        stopProcess(program);
        if (a >= 0 && fake.bili.count(asksP3) == asked) {
            std::fprintf(stderr, "bili-to-sound: P3 played without its address asked for (resolved in the home)\n");
            return 1;
        }

        bench.waitSilence();
        QProcess mpv;
        const qint64 mpvStarted = bench.start(mpv, QStringLiteral("mpv"),
                                              {QStringLiteral("--no-config"), QStringLiteral("--vid=no"),
                                               QStringLiteral("--no-terminal"), QStringLiteral("--idle=yes"),
                                               QStringLiteral("--input-ipc-server=") + socket, bench.a},
                                              env);
        double b = -1;
        if (bench.heardAfter(mpvStarted, Sound::Low) >= 0) {
            QLocalSocket ipc;
            for (int tries = 0; tries < 100 && ipc.state() != QLocalSocket::ConnectedState; ++tries) {
                ipc.connectToServer(socket);
                if (!ipc.waitForConnected(100))
                    spin(50);
            }
            spin(1500);
            const QByteArray agent = QByteArray(kBrowserAgent).replace('"', "\\\"");
            const QByteArray referer = (fake.www + u'/').toUtf8();
            const qint64 t0 = monotonicNs();
            ipc.write("{\"command\":[\"set_property\",\"user-agent\",\"" + agent + "\"]}\n"
                      "{\"command\":[\"set_property\",\"referrer\",\"" + referer + "\"]}\n"
                      "{\"command\":[\"loadfile\",\"" + part->address.toUtf8() + "\",\"replace\"]}\n");
            ipc.flush();
            b = bench.heardAfter(t0, Sound::High);
        }
        stopProcess(mpv);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "bili-to-sound: %s was not heard\n", a < 0 ? "the program's part" : "mpv's part");
            return 1;
        }
        if (i > 0) {
            ours.push_back(a);
            theirs.push_back(b);
        }
    }
    QString runs;
    for (std::size_t i = 0; i < ours.size(); ++i)
        runs += QStringLiteral(" %1/%2").arg(ours[i], 0, 'f', 1).arg(theirs[i], 0, 'f', 1);
    std::fprintf(stderr, "bili-to-sound runs (ours/baseline, ms):%s; load average %s\n", qPrintable(runs), qPrintable(loadAverage()));
    const double x = median(ours), y = median(theirs);
    std::printf("bench bili-to-sound: %.1f ms; baseline mpv loading the address with its headers over IPC: %.1f ms; ratio %.2f\n",
                x, y, x / y);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (mode != QLatin1String("launch") && mode != QLatin1String("next") && mode != QLatin1String("bili")) {
        std::fprintf(stderr, "usage: bench_sound launch|next|bili\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        || qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_sound: needs tests/support/with-pulse.sh, a session bus and an X display\n");
        return 2;
    }
    Bench bench;
    if (!bench.prepare()) {
        std::fprintf(stderr, "bench_sound: could not prepare the files or the sink\n");
        return 1;
    }
    if (!bench.makeHomes(mode == QLatin1String("bili")))   // bili runs from the Quit home only
        return 1;
    if (mode == QLatin1String("bili"))
        return bili(bench);
    return mode == QLatin1String("launch") ? launch(bench) : next(bench);
}
