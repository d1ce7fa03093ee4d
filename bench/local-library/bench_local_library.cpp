// Benchmarks of the local library over 10,000 small tagged files, MP3 and FLAC with covers, made
// once by make_tree.py and kept between runs:
//
//   bench_local_library scan TREE   files/s of a full scan into a temporary database (walk, tags
//                                   and covers on every core, cover files, categories, sort,
//                                   rows saved) against a bare TagLib loop reading the same tags
//                                   and covers on every core; and the longest time the GUI
//                                   thread did not answer during the scan. The first scan, which
//                                   also fills the empty image cache with 10,000 covers, is
//                                   reported on its own line; the others rescan the same files
//   bench_local_library hash TREE   the digests of every file (mode All) against md5sum and then
//                                   sha1sum over the same files
//
// Each side runs several times, taking turns with the other, and keeps its best run. Ratios are
// our time divided by the floor's time.
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "PlaylistLocalLibrary.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/xiphcomment.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int rounds = 3;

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

QStringList audioFiles(const QString &tree)
{
    QStringList files;
    QDirIterator it(tree, {QStringLiteral("*.mp3"), QStringLiteral("*.flac")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// What the floor keeps of a file: the three texts and the cover's bytes.
struct BareTags {
    QString title, artist, album;
    QByteArray cover;
};

BareTags readBare(const QString &path)
{
    BareTags t;
    const QByteArray name = QFile::encodeName(path);
    if (path.endsWith(QLatin1String(".flac"))) {
        TagLib::FLAC::File f(name.constData(), false);
        if (TagLib::Ogg::XiphComment *x = f.xiphComment()) {
            t.title = QString::fromStdString(x->title().to8Bit(true));
            t.artist = QString::fromStdString(x->artist().to8Bit(true));
            t.album = QString::fromStdString(x->album().to8Bit(true));
        }
        for (TagLib::FLAC::Picture *p : f.pictureList())
            if (!p->data().isEmpty()) {
                t.cover = QByteArray(p->data().data(), qsizetype(p->data().size()));
                break;
            }
    } else {
        TagLib::MPEG::File f(name.constData(), false);
        if (TagLib::ID3v2::Tag *tag = f.ID3v2Tag()) {
            t.title = QString::fromStdString(tag->title().to8Bit(true));
            t.artist = QString::fromStdString(tag->artist().to8Bit(true));
            t.album = QString::fromStdString(tag->album().to8Bit(true));
            for (TagLib::ID3v2::Frame *frame : tag->frameListMap()["APIC"]) {
                auto *p = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
                if (p && !p->picture().isEmpty()) {
                    t.cover = QByteArray(p->picture().data(), qsizetype(p->picture().size()));
                    break;
                }
            }
        }
    }
    return t;
}

// The floor: list the tree, then read every file's tags and cover on every core.
double floorScanMs(const QString &tree, qsizetype *count)
{
    QElapsedTimer t;
    t.start();
    const QStringList files = audioFiles(tree);
    const QList<BareTags> tags = QtConcurrent::blockingMapped(files, readBare);
    *count = std::count_if(tags.cbegin(), tags.cend(), [](const BareTags &b) { return !b.title.isEmpty() && !b.cover.isEmpty(); });
    return double(t.nsecsElapsed()) / 1e6;
}

// The longest gap between two ticks of a 1 ms timer on the GUI thread while it runs.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_clock.isValid())
                m_longestMs = std::max(m_longestMs, double(m_clock.nsecsElapsed()) / 1e6);
            m_clock.restart();
        });
    }
    void start()
    {
        m_longestMs = 0;
        m_clock.invalidate();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return m_longestMs;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longestMs = 0;
};

int runScan(PlaylistLocalLibrary &lib, const QString &tree)
{
    StallMeter stall;
    double best = 1e300, bestFloor = 1e300, longestStall = 0, firstMs = 0;
    qsizetype found = 0, floorFound = 0;
    floorScanMs(tree, &floorFound);   // the files into the page cache
    for (int r = 0; r <= rounds; ++r) {
        QElapsedTimer t;
        stall.start();
        t.start();
        const bool ok = wait(lib.load_localSongs(SongHashCalcType_e::None, true, false, true, false));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        longestStall = std::max(longestStall, stall.stop());
        found = lib.songCount();
        if (!ok)
            return std::fprintf(stderr, "local-scan: the scan failed\n"), 1;
        // What the scan leaves running behind it (the database's drop of the staged rows and its
        // checkpoint, memory freed on the pool) ends before the floor's run, so as not to slow it.
        waitVoid(MyDataBase_c::active()->run<void>(QStringLiteral("settle"), [](MyDBConnection &) {}));
        QThreadPool::globalInstance()->waitForDone();
        // The first scan also writes every cover into the empty image cache; later ones find them.
        if (r == 0)
            firstMs = ms;
        else
            best = std::min(best, ms);
        bestFloor = std::min(bestFloor, floorScanMs(tree, &floorFound));
    }
    if (found != floorFound)
        return std::fprintf(stderr, "local-scan: %lld songs, the floor read %lld\n", (long long)found, (long long)floorFound), 1;
    const double ours = double(found) / (best / 1000), floor = double(found) / (bestFloor / 1000);
    std::printf("bench local-scan: %.0f files/s; baseline bare TagLib loop on all cores: %.0f files/s; ratio %.2f\n",
                ours, floor, best / bestFloor);
    std::printf("bench local-scan-first: %.0f files/s; baseline bare TagLib loop on all cores: %.0f files/s; ratio %.2f\n",
                double(found) / (firstMs / 1000), floor, firstMs / bestFloor);
    std::printf("bench local-scan-stall: %.1f ms; baseline longest GUI-thread stall allowed: 50 ms; ratio %.2f\n",
                longestStall, longestStall / 50);
    return 0;
}

double toolsMs(const QStringList &files)
{
    QElapsedTimer t;
    t.start();
    for (const QString &tool : {QStringLiteral("md5sum"), QStringLiteral("sha1sum")}) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(tool, files);
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            return -1;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

int runHash(PlaylistLocalLibrary &lib, const QString &tree)
{
    if (!wait(lib.load_localSongs(SongHashCalcType_e::None, true, false, true, false)))
        return std::fprintf(stderr, "local-hash: the scan failed\n"), 1;
    QList<qint64> sids;
    QStringList files;
    for (const SongEntity_c &s : lib.localSongs().song) {
        sids << s.sid;
        files << s.audio.first().src;
    }
    double best = 1e300, bestFloor = 1e300;
    toolsMs(files);   // the files into the page cache
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const qsizetype read = wait(lib.calcSongsHash(sids, SongHashCalcType_e::All));
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        if (read != sids.size())
            return std::fprintf(stderr, "local-hash: %lld of %lld files\n", (long long)read, (long long)sids.size()), 1;
        const double floor = toolsMs(files);
        if (floor < 0)
            return std::fprintf(stderr, "local-hash: md5sum or sha1sum failed\n"), 1;
        bestFloor = std::min(bestFloor, floor);
    }
    std::printf("bench local-hash: %.0f ms; baseline md5sum + sha1sum: %.0f ms; ratio %.2f\n", best, bestFloor,
                best / bestFloor);
    Q_UNUSED(tree);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (qstrcmp(argv[1], "scan") != 0 && qstrcmp(argv[1], "hash") != 0)) {
        std::fprintf(stderr, "usage: bench_local_library scan|hash TREE\n");
        return 2;
    }
    // A home of its own: the database and the cover cache of the runs go there.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/.cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
    QCoreApplication app(argc, argv);
    const QString tree = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();

    DataBaseStore db;
    MyStoreRegistry::put<DataBaseStore>(&db);
    waitVoid(db.initDataBase());
    int rc = 0;
    {
        PlaylistLocalLibrary lib;
        lib.filesDirectory = [home = home.path()] { return std::optional<QStringList>(QStringList{home}); };
        lib.setScanPaths({tree});
        lib.setScanOptions(false, MyLocalFileFindType_e::BySoft, SongHashCalcType_e::None);
        rc = qstrcmp(argv[1], "scan") == 0 ? runScan(lib, tree) : runHash(lib, tree);
    }
    db.onClose();
    return rc;
}
