// Benchmark log-page-read: a 7 MiB information log, as the logger writes it, read into the log
// page's records (MyLogReader::readFile: split, newest first, each record and its message item
// decoded), against the same file read, split at the separator and each fragment parsed by
// nlohmann-json in a bare loop (the floor: no records, no message items). Best of several rounds
// each, in milliseconds.
#include "MyLogReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int rounds = 7;
constexpr qint64 fileSize = 7340031;   // the largest file the start-up keeps whole

double bestMs(const std::function<void()> &run)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Entries like the program's own: store and player events with Chinese and ASCII parts.
QByteArray makeLog()
{
    const QStringList loggers{QStringLiteral("PlaylistStore"), QStringLiteral("AudioStore"), QStringLiteral("MyNet_c"),
                              QStringLiteral("Global"), QStringLiteral("SrcStore")};
    QByteArray out;
    out.reserve(fileSize + 4096);
    qint64 seq = 0;
    const qint64 t0 = 1718000000000;
    while (out.size() < fileSize) {
        const int i = int(seq);
        MyLogItem item(i % 3 == 0 ? QStringLiteral("播放歌曲 %1").arg(i) : QStringLiteral("AudioStore.initDo"),
                       QStringList{QStringLiteral("MyAudioBaseLib_e.Libmpv"),
                                   QStringLiteral("/home/user/Music/周杰伦 - 晴天 %1.flac").arg(i),
                                   QStringLiteral("{\"type\":\"local\",\"size\":%1}").arg(25000000 + i)});
        const MyLogLevel level = i % 2 ? MyLogLevel::Info : MyLogLevel::Config;
        out += MyLogRecord::getJsonStr(level, loggers[i % loggers.size()], item.toJsonStr(), seq, t0 + 37 * seq).toUtf8();
        out += MyLogger::separator;
        out += '\n';
        ++seq;
    }
    out.truncate(fileSize);   // ends inside an entry, as a trimmed file begins inside one
    return out;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/info.log");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(makeLog()) != fileSize) {
            std::fprintf(stderr, "log-page-read: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    qsizetype records = 0;
    const double ours = bestMs([&] { records = MyLogReader::readFile(path).size(); });

    qsizetype parsed = 0;
    const double floor = bestMs([&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = f.readAll();
        const QByteArrayView all(bytes);
        const QByteArrayView sep(MyLogger::separator);
        parsed = 0;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = all.indexOf(sep, from);
            const QByteArrayView fragment = all.sliced(from, (at < 0 ? all.size() : at) - from);
            const auto j = nlohmann::json::parse(fragment.begin(), fragment.end(), nullptr, false);
            parsed += j.is_discarded() ? 0 : 1;
            if (at < 0)
                break;
            from = at + sep.size();
        }
    });
    if (records < parsed || parsed == 0) {
        std::fprintf(stderr, "log-page-read: %lld records read, %lld fragments parsed\n", qlonglong(records), qlonglong(parsed));
        return 1;
    }
    std::printf("bench log-page-read: %.1f ms; baseline read+split+nlohmann parse: %.1f ms; ratio %.3f\n", ours, floor,
                ours / floor);
    return 0;
}
