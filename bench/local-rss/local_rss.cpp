// Memory benchmark of the local library: the program's resident memory once it sits idle showing
// the local songs page ("/songs/local", the songs view) over a library of 10,000 songs (the tree
// of make_tree.py, scanned beforehand into the program's database), against the same program
// showing the same page over an empty library. Each program runs in a home of its own; its
// resident memory is read from /proc once it has settled (no change above 1 MB for 5 s).
//
//   bench_local_rss TREE PROGRAM
//
// Prints the difference in MB, the empty library's figure as the baseline, and the ratio of the
// two resident sizes.
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "LocalSongsPageState.h"
#include "PlaylistLocalLibrary.h"
#include "SettingStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

template <typename T>
T wait(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto body = [&]() -> QCoro::Task<> {
        result.emplace(co_await std::move(task));
        loop.quit();
    };
    QCoro::Task<> running = body();
    if (!result)
        loop.exec();
    return std::move(*result);
}

void waitVoid(QCoro::Task<> task)
{
    bool done = false;
    QEventLoop loop;
    auto body = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    QCoro::Task<> running = body();
    if (!done)
        loop.exec();
}

// The environment of a program run in `home`.
QProcessEnvironment homeEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    return env;
}

// In the child, with HOME set: the rows of an earlier start that opened "/songs/local" on its
// songs view, and, with a tree, the library scanned from it.
int prepare(const QString &tree)
{
    DataBaseStore db;
    MyStoreRegistry::put<DataBaseStore>(&db);
    waitVoid(db.initDataBase());
    int rc = 0;
    {
        PlaylistLocalLibrary lib;
        lib.filesDirectory = [] { return std::optional<QStringList>(QStringList{QDir::homePath()}); };
        lib.setScanPaths(tree.isEmpty() ? QStringList() : QStringList{tree});
        lib.setScanOptions(false, MyLocalFileFindType_e::BySoft, SongHashCalcType_e::None);
        if (!tree.isEmpty()) {
            if (!wait(lib.load_localSongs(SongHashCalcType_e::None, true, false, true, false)) || lib.songCount() < 10000) {
                std::fprintf(stderr, "local-rss: the scan found %d songs\n", lib.songCount());
                rc = 1;
            }
        }
        lib.saveLocalSongsConfig();
        QList<qint64> ids{SettingStore::firstStartRow, SettingStore::lastVersionRow, SettingStore::startPageRow,
                          LocalSongsPageState::kIdShowType};
        QList<QString> values{QString(), QString::number(TESSELO_VERSION_CODE), QStringLiteral("/songs/local"), QStringLiteral("1")};
        for (int i = 0; i < ids.size(); ++i)
            waitVoid(GlobalStore::setSettingValue(ids[i], values[i]));
    }
    db.onClose();
    return rc;
}

double rssMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// The program's settled resident memory in `home`, in MB (negative when it did not run).
double settledRss(const QString &program, const QString &home)
{
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess p;
    p.setProcessEnvironment(homeEnvironment(home));
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(home + QStringLiteral("/program.log"));
    p.start(program, {});
    if (!p.waitForStarted())
        return -1;
    QElapsedTimer t;
    t.start();
    double last = 0, stableSince = 0;
    while (t.elapsed() < 90000) {
        QThread::msleep(500);
        const double now = rssMb(p.processId());
        if (now < 0) {
            p.waitForFinished(1000);
            std::fprintf(stderr, "local-rss: the program ended (exit code %d)\n", p.exitCode());
            return -1;
        }
        if (std::abs(now - last) > 1) {
            last = now;
            stableSince = double(t.elapsed());
        } else if (t.elapsed() > 10000 && double(t.elapsed()) - stableSince >= 5000) {
            break;
        }
    }
    const double rss = rssMb(p.processId());
    p.terminate();
    if (!p.waitForFinished(10000))
        p.kill();
    return rss;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--prepare") == 0) {
        QCoreApplication app(argc, argv);
        return prepare(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 2 && qstrcmp(argv[1], "--prepare") == 0) {
        QCoreApplication app(argc, argv);
        return prepare(QString());
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_local_rss TREE PROGRAM\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString tree = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString program = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QTemporaryDir emptyHome, fullHome;
    // TESSELO_BENCH_KEEP keeps both homes (their paths go to stderr), to look at the program in them.
    if (qEnvironmentVariableIsSet("TESSELO_BENCH_KEEP")) {
        emptyHome.setAutoRemove(false);
        fullHome.setAutoRemove(false);
        std::fprintf(stderr, "%s %s\n", qPrintable(emptyHome.path()), qPrintable(fullHome.path()));
    }
    const auto prepareHome = [&](const QString &home, const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(homeEnvironment(home));
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QCoreApplication::applicationFilePath(), args);
        return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    if (!prepareHome(emptyHome.path(), {QStringLiteral("--prepare")})
        || !prepareHome(fullHome.path(), {QStringLiteral("--prepare"), tree}))
        return std::fprintf(stderr, "local-rss: preparing the homes failed\n"), 1;

    // Two rounds, taking turns; each side keeps its lowest figure.
    double empty = 1e300, full = 1e300;
    for (int round = 0; round < 2; ++round) {
        const double e = settledRss(program, emptyHome.path());
        const double f = settledRss(program, fullHome.path());
        if (e < 0 || f < 0)
            return std::fprintf(stderr, "local-rss: the program did not run\n"), 1;
        empty = std::min(empty, e);
        full = std::min(full, f);
    }
    std::printf("bench local-rss: %.1f MB; baseline empty library: %.1f MB; ratio %.2f\n", full - empty, empty, full / empty);
    std::printf("(local-rss: %.1f MB with 10,000 songs; target: at most 60 MB more than the empty library)\n", full);
    return 0;
}
