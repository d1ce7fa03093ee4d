// Start-up benchmark: time from process start to the first frame drawn, median of several runs,
// for Tesselo against the smallest Qt Quick program (the floor). Both print the monotonic time
// of their first frame; the runner takes the time just before it starts each process. It runs
// with a session bus, as a desktop session has one (without one, the first use of the bus starts
// a bus of its own, which no desktop pays).
//
//   bench_startup              a home the program made at its first start
//   bench_startup signed-in    the same home signed in once (the account store kept the sign-in,
//                              protected by the Secret Service of the session, which
//                              with-keyring.sh provides), against the account runner on
//                              127.0.0.1 (tests/fake_playlist_runner)
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Milliseconds from start to first frame, or -1 when the program did not report one.
double runOnce(const QString &program, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(program);
    const qint64 start = monotonicNs();
    p.start();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    const QByteArray out = p.readAllStandardOutput();
    const qsizetype at = out.indexOf("first-frame ");
    if (at < 0)
        return -1;
    const qint64 frame = out.mid(at + 12).split('\n').constFirst().toLongLong();
    return double(frame - start) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Starts the account runner and gives its address, or nothing.
QString startRunner(QProcess &runner, const QString &program)
{
    runner.start(program, {});
    if (!runner.waitForStarted(10000))
        return QString();
    for (int i = 0; i < 600; ++i) {
        while (runner.canReadLine()) {
            const QString line = QString::fromUtf8(runner.readLine()).trimmed();
            if (line.startsWith(QLatin1String("listening ")))
                return line.mid(10) + u'/';
        }
        runner.waitForReadyRead(100);
    }
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool signedIn = argc == 2 && qstrcmp(argv[1], "signed-in") == 0;
    const QString dir = QCoreApplication::applicationDirPath();
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("TESSELO_BENCH_FIRST_FRAME"), QStringLiteral("1"));

    const QString tesselo = dir + QStringLiteral("/../bin/tesselo");
    const QString floor = dir + QStringLiteral("/bench_startup_floor");
    const int runs = 9;
    QProcess runner;
    if (signedIn) {
        const QString service = startRunner(runner, dir + QStringLiteral("/../tests/fake_playlist_runner"));
        if (service.isEmpty()) {
            std::fprintf(stderr, "startup: the account runner did not start\n");
            return 1;
        }
        env.insert(QStringLiteral("TESSELO_SERVICE_URL"), service);
    }
    runOnce(tesselo, env);   // first start: creates the database and folders
    runOnce(floor, env);
    if (signedIn) {
        QProcess signIn;
        signIn.setProcessEnvironment(env);
        signIn.setProcessChannelMode(QProcess::ForwardedChannels);
        signIn.start(dir + QStringLiteral("/bench_startup_signin"), {QStringLiteral("tester"), QStringLiteral("tester.pass1")});
        if (!signIn.waitForFinished(60000) || signIn.exitStatus() != QProcess::NormalExit || signIn.exitCode() != 0) {
            std::fprintf(stderr, "startup: signing the home in failed\n");
            return 1;
        }
        runOnce(tesselo, env);   // the start that takes the stored sign-in up
    }
    std::vector<double> ours, base;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(runOnce(tesselo, env));
        base.push_back(runOnce(floor, env));
    }
    if (std::count(ours.begin(), ours.end(), -1.0) || std::count(base.begin(), base.end(), -1.0)) {
        std::fprintf(stderr, "startup: a run reported no first frame\n");
        return 1;
    }
    const double a = median(ours), b = median(base);
    std::printf("bench %s: %.1f ms; baseline minimal Qt Quick window: %.1f ms; ratio %.2f\n",
                signedIn ? "startup-signed-in" : "startup", a, b, a / b);
    runner.terminate();
    runner.waitForFinished(5000);
    return 0;
}
