// Start-up benchmark: time from process start to the first frame drawn, median of several runs,
// for Tesselo against the smallest Qt Quick program (the floor). Both print the monotonic time
// of their first frame; the runner takes the time just before it starts each process. It runs
// with a session bus, as a desktop session has one (without one, the first use of the bus starts
// a bus of its own, which no desktop pays).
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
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
    runOnce(tesselo, env);   // first start: creates the database and folders
    runOnce(floor, env);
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
    std::printf("bench startup: %.1f ms; baseline minimal Qt Quick window: %.1f ms; ratio %.2f\n", a, b, a / b);
    return 0;
}
