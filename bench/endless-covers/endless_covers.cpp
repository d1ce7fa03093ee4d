// Resident memory of a songs page whose five covers come from a host that answers without end,
// against the same page with normal covers (a 600 × 600 JPEG each). The program runs in a process
// of its own, started as a user starts it, in a home it made itself: a local playlist of five
// songs whose covers are addresses on a picture host of this process (tests/support PictureHost,
// on 127.0.0.1). The child opens the playlist's songs page, waits for the covers to end, and
// prints its resident memory before, its peak meanwhile (VmHWM, reset before the page opens) and
// what stays 3 s after they ended. Each figure is the median of the rounds, each round a fresh
// program; the host counts the requests of each address.
//
//   bench_endless_covers [ROUNDS]
#include "FakeSockets.h"
#include "MyGraphicsApi.h"
#include "MyImageLoader.h"
#include "MyRoute.h"
#include "PlaylistRoutes.h"
#include "SongsPage.h"
#include "../support/BenchHome.h"
#include "../support/BenchProgram.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using namespace bench;

constexpr int covers = 5;

QByteArray normalCover()
{
    QImage image(600, 600, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 600, y * 255 / 600, int(random.bounded(64))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// In a child with HOME set: a local playlist of five songs with covers at `base` + "/<i>.png".
int prepare(const QString &base)
{
    QList<SongEntity_c> songs;
    for (int i = 0; i < covers; ++i) {
        SongEntity_c song{.sid = i + 1, .name = QStringLiteral("song %1").arg(i), .artist = QStringLiteral("artist"), .type = 101};
        song.icon = MySrc_c<MySrcInfo_c>(base + QStringLiteral("/%1.png").arg(i), MySrcInfo_c{MySrcType_e::UrlLink});
        songs << song;
    }
    return preparePlaylistHome(QStringLiteral("covers"), songs);
}

// In the program: the songs page opened, its covers waited for; prints "before peak after" in MB.
int measure(Program &program)
{
    SongsPage::delays().beforeLoad = 0;
    QQuickWindow *window = program.window();
    const PlaylistEntity_c list = wait(GlobalStore::playlist_s()->localDB_getList()).value(0);
    waitUntil([] { return false; }, 2000);
    const double before = benchResidentMib("VmRSS:");
    benchResetPeak();
    MyImageLoader *loader = MyImageLoader::instance();
    int mostPending = 0;
    QTimer count;
    QObject::connect(&count, &QTimer::timeout, [&] { mostPending = std::max(mostPending, loader->pendingCount()); });
    count.start(5);
    myDetach(PlaylistRoutes::openSongs(std::make_shared<PlaylistEntity_c>(list)), QStringLiteral("open"));
    // Ended: no load for a second and a half.
    QElapsedTimer quiet;
    quiet.start();
    waitUntil([&] {
        if (loader->pendingCount() > 0)
            quiet.restart();
        return shows(window, QStringLiteral("songName")) && mostPending > 0 && quiet.elapsed() > 1500;
    }, 120000);
    const bool ended = loader->pendingCount() == 0;
    const double peak = benchResidentMib("VmHWM:");
    waitUntil([] { return false; }, 3000);
    const double after = benchResidentMib("VmRSS:");
    std::printf("%.1f %.1f %.1f %d %d\n", before, peak, after, mostPending, ended ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

struct Figures {
    double before = 0, peak = 0, after = 0;
    int mostPending = 0;
    bool ended = false;
};

std::optional<Figures> runChild(const QString &home, const QStringList &args, bool readFigures)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSELO_BENCH_HOME"), home);
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(home + QStringLiteral("/program.log"), QIODevice::Append);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    Figures f;
    if (readFigures) {
        const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split('\n').constLast().split(' ');
        if (v.size() != 5)
            return std::nullopt;
        f = {v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toInt(), v[4] == "1"};
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    const QString home = qEnvironmentVariable("TESSELO_BENCH_HOME");
    if (!home.isEmpty())
        homeEnvironment(home);
    if (argc == 3 && qstrcmp(argv[1], "--prepare") == 0) {
        QCoreApplication app(argc, argv);
        return prepare(QString::fromLocal8Bit(argv[2]));
    }
    myChooseGraphicsApi();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc == 2 && qstrcmp(argv[1], "--measure") == 0) {
        Program program;
        if (!program.start())
            return 1;
        return measure(program);
    }
    const int rounds = argc == 2 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QByteArray picture = normalCover();
    std::vector<double> peak[2], after[2];
    for (int round = 0; round < rounds; ++round) {
        for (int endless = 0; endless < 2; ++endless) {
            QTemporaryDir dir;
            PictureHost host(picture);
            const QString path = QStringLiteral("/%1/r%2").arg(endless ? QStringLiteral("endless") : QStringLiteral("normal")).arg(round);
            if (!runChild(dir.path(), {QStringLiteral("--prepare"), host.url(path)}, false))
                return std::fprintf(stderr, "covers: preparing the home failed\n"), 1;
            const std::optional<Figures> f = runChild(dir.path(), {QStringLiteral("--measure")}, true);
            if (!f)
                return std::fprintf(stderr, "covers: the program did not run\n"), 1;
            QStringList perPath;
            for (int i = 0; i < covers; ++i)
                perPath << QString::number(host.requestsTo(path + QStringLiteral("/%1.png").arg(i)));
            std::fprintf(stderr, "%s round %d: before %.1f MB, peak %.1f MB, after %.1f MB; %d requests (%s), %d loads at most%s\n",
                         endless ? "endless" : "normal ", round, f->before, f->peak, f->after, host.requests(),
                         qPrintable(perPath.join(u' ')), f->mostPending, f->ended ? "" : ", NOT ENDED");
            peak[endless].push_back(f->peak);
            after[endless].push_back(f->after);
        }
    }
    const double peakAbove = median(peak[1]) - median(peak[0]);
    const double afterAbove = median(after[1]) - median(after[0]);
    std::printf("bench endless-covers-peak: %.1f MB; baseline normal covers: %.1f MB; ratio %.2f\n", peakAbove, median(peak[0]),
                median(peak[1]) / median(peak[0]));
    std::printf("bench endless-covers-after: %.1f MB; baseline normal covers: %.1f MB; ratio %.2f\n", afterAbove, median(after[0]),
                median(after[1]) / median(after[0]));
    std::printf("(endless-covers: five covers answered without end on a songs page, %d rounds; peak and what stays 3 s after, "
                "above the same page with normal covers)\n",
                rounds);
    return 0;
}
