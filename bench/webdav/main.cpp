// The WebDAV benchmarks, against the private Apache of tests/support/with-webdav.sh (Digest share),
// from a home the program makes itself (its database opened by the program in this run):
//
//   bench_webdav list           a folder of 5,000 files listed by the folder browser (the song-info
//                               file's read, the PROPFIND, the entries and songs made and sorted)
//                               against curl's PROPFIND of it; medians of 5 runs, interleaved. Also
//                               the longest the event loop went without turning during Tesselo's
//                               listings (a 2 ms timer measures it).
//   bench_webdav upload         256 MB uploaded by the store (streamed from the file) against
//                               `curl -T`; the growth of the resident memory while uploading.
//   bench_webdav open-to-audio  a running player asked for a song of the share (its client
//                               checked, the Digest answers through the media relay) to its first
//                               sound at the null sink, against a running mpv asked for the same
//                               Digest address over its IPC socket; medians of 15 requests each,
//                               the two taking turns, the first of each left out (see
//                               ../open-to-audio/OpenToAudio.h). Run under with-pulse.sh too.
#include "DataBaseStore.h"
#include "../support/BenchHome.h"
#include "../open-to-audio/OpenToAudio.h"
#include "GlobalStore.h"
#include "MyAudioPlayer.h"
#include "MyMediaRelay.h"
#include "WebdavFolderListCtrl.h"
#include "WebdavStore.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kOpenRuns = 15;

QString env(const char *name) { return qEnvironmentVariable(name); }
QString user() { return env("TESSELO_WEBDAV_USER"); }
QString password() { return env("TESSELO_WEBDAV_PASSWORD"); }
QString shareUrl() { return env("TESSELO_WEBDAV_HTTP") + QStringLiteral("/digest"); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

WebdavEntity_c connection()
{
    WebdavEntity_c w;
    w.id = 1;
    w.link = shareUrl();
    w.username = user();
    w.passwd = password();
    return w;
}

QCoro::Task<double> curlMs(QStringList args)
{
    QElapsedTimer t;
    t.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    co_await qCoro(curl).waitForFinished(600000);
    co_return t.nsecsElapsed() / 1e6;
}

QStringList curlAuth() { return {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("--digest"), QStringLiteral("-u"), user() + u':' + password()}; }

QCoro::Task<int> list()
{
    const QString folder = env("TESSELO_WEBDAV_ROOT") + QStringLiteral("/digest/五千/");
    QDir().mkpath(folder);
    for (int i = 0; i < 5000; ++i) {
        QFile f(folder + QStringLiteral("歌曲 %1.mp3").arg(i, 4, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
    }
    const WebdavEntity_c w = connection();
    const MyWebdavClientPtr client = co_await WebdavStore::to()->getClientByInfo(w);
    if (!client) {
        std::fprintf(stderr, "no client\n");
        co_return 1;
    }
    // The longest time the event loop did not turn while Tesselo listed.
    QElapsedTimer tick;
    qint64 longest = 0;
    bool measuring = false;
    QTimer beat;
    beat.setInterval(2);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (measuring)
            longest = std::max(longest, tick.nsecsElapsed());
        tick.restart();
    });
    beat.start();

    std::vector<double> ours, theirs;
    const QString url = client->urlOf(QStringLiteral("/五千/")).toString(QUrl::FullyEncoded);
    for (int run = 0; run <= 5; ++run) {
        MyDirEntity_c entry(QStringLiteral("/五千/"), QStringLiteral("五千"), MyDirType_e::Dir);
        QElapsedTimer t;
        t.start();
        tick.restart();
        measuring = run > 0;
        const bool listed = co_await WebdavFolderListCtrl::loadDir(client, entry, w);
        const double ms = t.nsecsElapsed() / 1e6;
        measuring = false;
        if (!listed || !entry.children() || entry.children()->size() != 5000) {
            std::fprintf(stderr, "the listing failed\n");
            co_return 1;
        }
        QStringList args = curlAuth();
        args << QStringLiteral("-X") << QStringLiteral("PROPFIND") << QStringLiteral("-H") << QStringLiteral("Depth: 1") << url;
        const double curl = co_await curlMs(args);
        if (run > 0) {   // the first pair warms the caches
            ours.push_back(ms);
            theirs.push_back(curl);
        }
        std::fprintf(stderr, "webdav-list run %d: %.1f ms, curl %.1f ms\n", run, ms, curl);
    }
    const double a = median(ours), b = median(theirs);
    std::printf("bench webdav-list: %.1f ms; baseline curl PROPFIND: %.1f ms; ratio %.2f\n", a, b, a / b);
    std::printf("bench webdav-list-stall: %.1f ms; baseline budget: 50.0 ms; ratio %.2f\n", longest / 1e6, longest / 1e6 / 50.0);
    co_return 0;
}

QCoro::Task<int> upload()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            co_return 1;
        const QByteArray block(1024 * 1024, 'u');
        for (int i = 0; i < 256; ++i)
            f.write(block);
    }
    const double mib = 256;
    std::vector<double> ours, theirs;
    double growth = 0;
    for (int run = 0; run < 3; ++run) {
        benchResetPeak();
        const double before = benchResidentMib("VmRSS:");
        auto device = std::make_shared<QFile>(file);
        device->open(QIODevice::ReadOnly);
        QElapsedTimer t;
        t.start();
        const auto src = co_await WebdavStore::to()->uploadWebdavFile(connection(), QStringLiteral("/up/ours.bin"), device, {});
        const double ms = t.nsecsElapsed() / 1e6;
        growth = std::max(growth, benchResidentMib("VmHWM:") - before);
        if (!src) {
            std::fprintf(stderr, "the upload failed\n");
            co_return 1;
        }
        QStringList args = curlAuth();
        args << QStringLiteral("-T") << file << shareUrl() + QStringLiteral("/up/curl.bin");
        const double curl = co_await curlMs(args);
        ours.push_back(mib / (ms / 1000));
        theirs.push_back(mib / (curl / 1000));
        std::fprintf(stderr, "webdav-upload run %d: %.0f ms, curl %.0f ms, memory +%.1f MiB\n", run, ms, curl, growth);
    }
    const double a = median(ours), b = median(theirs);
    std::printf("bench webdav-upload: %.1f MB/s; baseline curl -T: %.1f MB/s; ratio %.2f\n", a, b, a / b);
    std::printf("bench webdav-upload-rss: %.1f MiB; baseline budget: 64.0 MiB; ratio %.2f\n", growth, growth / 64.0);
    co_return 0;
}

QCoro::Task<int> openToAudio()
{
    const QString song = env("TESSELO_WEBDAV_ROOT") + QStringLiteral("/digest/声音/一首.mp3");
    QDir().mkpath(QFileInfo(song).absolutePath());
    if (QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                                     QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                     QStringLiteral("sine=frequency=440:duration=30"), QStringLiteral("-b:a"),
                                                     QStringLiteral("192k"), song}) != 0)
        co_return 1;
    MyAudioPlayer_c player;
    player.env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
    const WebdavEntity_c w = connection();
    // The store's client as the program hands it to the player; the moment the player has it
    // checked (its ping answered) is when the address is known.
    qint64 resolvedNs = 0;
    player.env.webdavClient = [&resolvedNs](WebdavSrc_c inner) -> QCoro::Task<std::optional<MyPlayerWebdavClient_c>> {
        std::optional<MyPlayerWebdavClient_c> client = co_await WebdavStore::playerClientBySrc(std::move(inner));
        if (client && client->ping)
            client->ping = [&resolvedNs, ping = client->ping]() -> QCoro::Task<bool> {
                const bool answered = co_await ping();
                resolvedNs = monotonicNs();
                co_return answered;
            };
        co_return client;
    };
    // The connection as the store keeps it once fetched.
    co_await WebdavStore::to()->getClientByInfo(w);
    SongAudioSrcInfo_c info;
    info.type = MySrcType_e::Webdav;
    const SongAudioSrc_c source(webdavInnerSrcText(w.id, QStringLiteral("/声音/一首.mp3")), info);
    QUrl address(shareUrl() + QStringLiteral("/声音/一首.mp3"));
    address.setUserName(user());
    address.setPassword(password());
    // The arguments are made outside the co_await expression (GCC 12 miscompiles braced lists there).
    const QList<SongAudioSrc_c> sources{source};
    const QString baseline = QStringLiteral("a running mpv asked for the Digest address over its IPC socket");
    const std::function<double(qint64)> resolvedAfter = [&resolvedNs](qint64 t0) {
        return resolvedNs >= t0 ? double(resolvedNs - t0) / 1e6 : -1.0;
    };
    const int rc = co_await open_to_audio::compare("webdav-open-to-audio", baseline, kOpenRuns, &player, sources,
                                                   address.toString(QUrl::FullyEncoded), resolvedAfter);
    player.dispose();
    co_return rc;
}

} // namespace

int main(int argc, char *argv[])
{
    // A home of its own: the program makes its database there, as on a first start.
    QTemporaryDir home;
    benchOwnHome(home);
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (env("TESSELO_WEBDAV_HTTP").isEmpty()) {
        std::fprintf(stderr, "run under tests/support/with-webdav.sh\n");
        return 77;
    }
    // The program's own database in this run's home, and the stores the listing reads.
    auto *database = MyStoreRegistry::put(new DataBaseStore());
    QCoro::waitFor(database->initDataBase());
    MyStoreRegistry::put(new GlobalStore());
    MyStoreRegistry::put(new WebdavStore());
    int rc = 2;
    QTimer::singleShot(0, &app, [&] {
        [](QString m, int *out) -> QCoro::Task<> {
            if (m == QLatin1String("list"))
                *out = co_await list();
            else if (m == QLatin1String("upload"))
                *out = co_await upload();
            else if (m == QLatin1String("open-to-audio"))
                *out = co_await openToAudio();
            QCoreApplication::exit(0);
        }(mode, &rc);
    });
    app.exec();
    database->onClose();
    return rc;
}
