// The music cloud's uploads, against the playlist runner (tests/support/fake_playlist_runner) as
// the service and its object storage on 127.0.0.1, from a home the program makes itself (its
// database opened by the program in this run), signed in as the runner's user 7:
//
//   bench_cloud upload   a 256 MiB file through the upload queue (both digests, the address,
//                        the streamed PUT, the folder written) against `md5sum` + `sha1sum` +
//                        the address asked with curl + `curl -T` of the same bytes to the
//                        same storage; medians of 3 runs, interleaved. Between runs the file
//                        is removed from the cloud, so every run uploads all of it.
//   bench_cloud rss      the growth of the resident set's peak while a 512 MiB file goes
//                        through the queue, over the idle program before it.
#include "DataBaseStore.h"
#include "../support/BenchHome.h"
#include "GlobalStore.h"
#include "MusicCloudUploadController.h"
#include "MyFileDigest.h"
#include "MyNet_c.h"
#include "MyUrl_e.h"
#include "PluginsCloud.h"
#include "PluginsStore.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString token = QStringLiteral("runner-token");

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `mib` MiB of bytes no compressor or cache of equal blocks makes cheaper.
bool writeFile(const QString &path, int mib)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(45);
    for (int i = 0; i < mib; ++i) {
        gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        if (f.write(block) != block.size())
            return false;
    }
    return true;
}

SongEntity_c localSong(const QString &path)
{
    SongAudioSrc_c src(path);
    src.info.type = MySrcType_e::Local;
    SongEntity_c s{.sid = 1, .name = QStringLiteral("大文件"), .artist = QStringLiteral("测试"), .type = 101};
    s.info.name = s.name;
    s.info.artist = s.artist;
    s.audio = {src};
    return s;
}

// The file through a new queue of the program's kind, until it stops; its time in ms, or -1.
QCoro::Task<double> throughQueue(const QString &path)
{
    auto queue = MusicCloudUploadController_c::createForRootDir();
    PluginsCloud::to()->setUploadController(queue);
    const QList<SongEntity_c> songs{localSong(path)};
    queue->addUploadSongList(songs);
    QElapsedTimer t;
    t.start();
    queue->start();
    while (queue->isLoopRunning() || queue->uploadState() == MusicCloudUploadState_e::Uploading)
        co_await qCoro(queue.get(), &MusicCloudUploadController_c::uploadStateChanged);
    const double ms = t.nsecsElapsed() / 1e6;
    const bool uploaded = queue->successNum() == 1;
    queue->closeDo();
    co_return uploaded ? ms : -1.0;
}

QCoro::Task<QByteArray> run(const QString &program, QStringList args)
{
    QProcess p;
    p.start(program, args);
    co_await qCoro(p).waitForFinished(600000);
    co_return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// md5sum, sha1sum, the upload address asked with curl, curl -T; its time in ms, or -1. (The
// argument lists are built outside the awaits: the compiler mishandles braced lists there.)
QCoro::Task<double> withTools(const QString &path, qint64 size)
{
    QElapsedTimer t;
    t.start();
    const QStringList file{path};
    const QString md5 = QString::fromLatin1(co_await run(QStringLiteral("md5sum"), file)).section(u' ', 0, 0);
    const QString sha1 = QString::fromLatin1(co_await run(QStringLiteral("sha1sum"), file)).section(u' ', 0, 0);
    QStringList ask;
    ask << QStringLiteral("-s") << QStringLiteral("-X") << QStringLiteral("POST") << QStringLiteral("-H")
        << QStringLiteral("JwtUser: ") + token << QStringLiteral("-H") << QStringLiteral("Content-Type: application/json")
        << QStringLiteral("--data") << QStringLiteral("{}")
        << MyUrl_e::myUrl_prefix
               + QStringLiteral("api/proxy/cloud/upload/geturl?hash_md5=%1&hash_sha1=%2&size=%3&icon=").arg(md5, sha1).arg(size);
    const QByteArray answer = co_await run(QStringLiteral("curl"), ask);
    const QString url = QJsonDocument::fromJson(answer).object().value(QStringLiteral("data")).toObject().value(QStringLiteral("url")).toString();
    if (md5.size() != 32 || sha1.size() != 40 || url.isEmpty()) {
        std::fprintf(stderr, "the tools' upload address failed: %s\n", answer.constData());
        co_return -1.0;
    }
    QStringList put;
    put << QStringLiteral("-s") << QStringLiteral("-o") << QStringLiteral("/dev/null") << QStringLiteral("-w") << QStringLiteral("%{http_code}")
        << QStringLiteral("-H") << QStringLiteral("x-cos-meta-md5: ") + md5 << QStringLiteral("-H")
        << QStringLiteral("Content-Type: application/octet-stream") << QStringLiteral("-T") << path << url;
    const QByteArray status = co_await run(QStringLiteral("curl"), put);
    const double ms = t.nsecsElapsed() / 1e6;
    if (status != "200") {
        std::fprintf(stderr, "curl -T answered %s\n", status.constData());
        co_return -1.0;
    }
    co_return ms;
}

// Lets the cloud forget the file, so the next upload sends all of it.
QCoro::Task<bool> forget(const QString &path)
{
    const MyFileDigest_c d = MyFileDigest_c::ofFile(path);
    const QStringList names{d.md5 + u'_' + d.sha1};
    co_return co_await PluginsCloud::to()->cloud_netRemoveFile(names);
}

QCoro::Task<int> upload(const QString &folder)
{
    const QString path = folder + QStringLiteral("/a.bin");
    const int mib = 256;
    if (!writeFile(path, mib))
        co_return 1;
    std::vector<double> ours, theirs;
    for (int i = 0; i < 3; ++i) {
        const double tools = co_await withTools(path, qint64(mib) * 1024 * 1024);
        if (tools < 0 || !co_await forget(path))
            co_return 1;
        const double queue = co_await throughQueue(path);
        if (queue < 0 || !co_await forget(path)) {
            std::fprintf(stderr, "the queue's upload failed\n");
            co_return 1;
        }
        ours.push_back(queue);
        theirs.push_back(tools);
        std::fprintf(stderr, "cloud-upload run %d: queue %.0f ms, tools %.0f ms\n", i, queue, tools);
    }
    const double a = median(ours), b = median(theirs);
    std::printf("bench cloud-upload: %.0f ms; baseline md5sum + sha1sum + curl -T: %.0f ms; ratio %.2f\n", a, b, a / b);
    co_return 0;
}

QCoro::Task<int> rss(const QString &folder)
{
    const QString path = folder + QStringLiteral("/b.bin");
    if (!writeFile(path, 512))
        co_return 1;
    co_await QCoro::sleepFor(std::chrono::seconds(1));   // the idle program
    benchResetPeak();
    const double idle = benchResidentMib("VmRSS:");
    const double ms = co_await throughQueue(path);
    const double growth = benchResidentMib("VmHWM:") - idle;
    co_await forget(path);
    if (ms < 0) {
        std::fprintf(stderr, "the queue's upload failed\n");
        co_return 1;
    }
    std::fprintf(stderr, "cloud-upload-rss: idle %.1f MiB, upload %.0f ms\n", idle, ms);
    std::printf("bench cloud-upload-rss: %.1f MiB; baseline budget: 64.0 MiB; ratio %.2f\n", growth, growth / 64.0);
    co_return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;   // the program's database is made there, as on a first start
    benchOwnHome(home);
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString runnerPath = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("tests/fake_playlist_runner");

    // The runner, its output read as it comes (one line per request).
    QProcess runner;
    runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    runner.start(runnerPath, {});
    if (!runner.waitForStarted(10000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(runnerPath));
        return 77;
    }
    QString base;
    for (int i = 0; i < 200 && base.isEmpty(); ++i) {
        runner.waitForReadyRead(100);
        while (runner.canReadLine()) {
            const QString line = QString::fromUtf8(runner.readLine()).trimmed();
            if (line.startsWith(QLatin1String("listening ")))
                base = line.mid(10);
        }
    }
    // The storage's PUT lines go to stderr: each run shows the bytes really went.
    QObject::connect(&runner, &QProcess::readyReadStandardOutput, &runner, [&runner] {
        while (runner.canReadLine()) {
            const QByteArray line = runner.readLine();
            if (line.startsWith("storage PUT"))
                std::fprintf(stderr, "%s", line.constData());
        }
    });
    if (base.isEmpty()) {
        std::fprintf(stderr, "the runner did not start\n");
        return 1;
    }
    qputenv("TESSELO_SERVICE_URL", (base + u'/').toUtf8());
    MyUrl_e::resetDefaults();

    auto *database = MyStoreRegistry::put(new DataBaseStore());
    QCoro::waitFor(database->initDataBase());
    MyStoreRegistry::put(new GlobalStore());
    MyStoreRegistry::put(new PluginsStore());
    MyNet_c::to()->setJwtUser(token);
    QTemporaryDir files;
    int rc = 2;
    QTimer::singleShot(0, &app, [&] {
        [](QString m, QString folder, int *out) -> QCoro::Task<> {
            // The root folder as the music-cloud page leaves it: what the queue writes into.
            if (!co_await PluginsCloud::to()->cloud_netGetRootDir())
                *out = 1;
            else if (m == QLatin1String("upload"))
                *out = co_await upload(folder);
            else if (m == QLatin1String("rss"))
                *out = co_await rss(folder);
            QCoreApplication::exit(0);
        }(mode, files.path(), &rc);
    });
    app.exec();
    database->onClose();
    runner.kill();
    runner.waitForFinished(5000);
    return rc;
}
