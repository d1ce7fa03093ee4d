// Benchmark lyric-scan: the scan of local ".lrc" files (LyricLocalLibrary::load_localLyric, no
// cache, from start to the sorted list) over a tree of 100,000 files — 25,000 of them ".lrc" (a
// quarter in upper case), the rest other files — in 1,000 folders, against the floor of `find`
// listing the same lyric files with their change times (find ROOT -iname '*.lrc' -printf '%T@
// %p\n'), which walks the same tree and reads the same statuses. The tree is made once under
// the cache folder. The program's database is a fresh one in a temporary home. Best of 5, in ms.
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "LyricLocalLibrary.h"
#include "LyricStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int folders = 1000;
constexpr int filesPerFolder = 100;
constexpr int rounds = 5;

bool makeTree(const QString &root)
{
    const QString stamp = root + QStringLiteral("/.tree-v1-complete");
    if (QFile::exists(stamp))
        return true;
    QDir(root).removeRecursively();
    for (int f = 0; f < folders; ++f) {
        const QString dir = root + QStringLiteral("/artist%1/album%2").arg(f / 20).arg(f % 20);
        if (!QDir().mkpath(dir))
            return false;
        for (int i = 0; i < filesPerFolder; ++i) {
            const QString ext = i % 4 != 0 ? QStringLiteral(".mp3") : i % 16 == 0 ? QStringLiteral(".LRC") : QStringLiteral(".lrc");
            QFile file(dir + QStringLiteral("/track %1").arg(i, 3, 10, QLatin1Char('0')) + ext);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(ext.endsWith(QLatin1String("3")) ? "ID3" : "[00:01.00]line\n");
        }
    }
    QFile done(stamp);
    return done.open(QIODevice::WriteOnly);
}

template <typename T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME", QDir::homePath() + QStringLiteral("/.cache"));
    const QString root = cache + QStringLiteral("/tesselo-bench/lyric-tree");
    if (!makeTree(root)) {
        std::fprintf(stderr, "lyric-scan: cannot make the tree at %s\n", qPrintable(root));
        return 1;
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    DataBaseStore db;
    MyStoreRegistry::put<DataBaseStore>(&db);
    wait(db.initDataBase());
    LyricStore store;
    LyricLocalLibrary &local = *store.local();
    local.filesDirectory = [root] { return QStringList{root}; };

    double best = 1e300;
    qsizetype found = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        wait(local.load_localLyric(true, {}, false));
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        found = local.localLyrics().size();
    }
    if (found != folders * filesPerFolder / 4) {
        std::fprintf(stderr, "lyric-scan: found %lld lyric files, not %d\n", static_cast<long long>(found), folders * filesPerFolder / 4);
        return 1;
    }
    double floor = 1e300;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        QProcess find;
        find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QStringLiteral("*.lrc"), QStringLiteral("-printf"),
                                            QStringLiteral("%T@ %p\\n")});
        find.waitForFinished(120000);
        const qsizetype lines = find.readAllStandardOutput().count('\n');
        floor = std::min(floor, double(t.nsecsElapsed()) / 1e6);
        if (lines != found) {
            std::fprintf(stderr, "lyric-scan: find listed %lld files\n", static_cast<long long>(lines));
            return 1;
        }
    }
    db.onClose();
    std::printf("bench lyric-scan: %.0f ms; baseline find -iname '*.lrc' -printf (100,000 files): %.0f ms; ratio %.2f\n", best,
                floor, best / floor);
    return 0;
}
