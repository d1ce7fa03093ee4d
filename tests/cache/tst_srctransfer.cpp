// Sources fetched into files and files put into the object storage, against the fake maker's
// service on 127.0.0.1: what lands on disk after a success, an error page, a cut connection and a
// full disk, and the two-step upload.

#include "CacheTestUtil.h"
#include "FakeCos.h"
#include "FakeService.h"
#include "FakeSockets.h"
#include "MyNet_c.h"
#include "MySrcTransfer_c.h"
#include "MyUrl_e.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {

// Bytes this thread has handed to write calls so far (Linux keeps the count per thread).
qint64 threadBytesWritten()
{
    // thread-self refers to the calling thread, so writes made by a worker thread do not appear in
    // this count.
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // A line looks like "wchar: 4096". mid(6) skips the six characters of the label and trimmed()
    // drops the space before the number.
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

QString hex(QCryptographicHash::Algorithm a, const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, a).toHex());
}

} // namespace

// Runs MySrcTransfer_c downloads and uploads against local servers and inspects the files,
// requests and log entries they leave. initTestCase points the shared MyUrl_e addresses at svc and
// registers the media replies, which the later slots rely on. init clears the recorded requests,
// so request counts concern one row only. Downloads go to a folder per case, which lets a failure
// be checked by the absence of that whole folder. Upload slots create a FakeCos on svc and compare
// what it stored with what was sent.
class TestSrcTransfer : public QObject {
    Q_OBJECT

    FakeService svc;
    CutBodyServer cut;
    // 8003 bytes in total: enough for the 206 reply to carry a real part of it, the first 100
    // bytes.
    const QByteArray media = QByteArray("ID3") + QByteArray(8000, '\x5A');

    static QString folderOf(const QString &name) { return QDir::homePath() + QStringLiteral("/dl/") + name; }

private slots:
    void initTestCase()
    {
        // These are static values used by the whole process, so they must be set before the first
        // request. The prefix and referer end in a slash and the origin does not, while the host
        // carries the port but no scheme.
        MyUrl_e::myUrl_prefix = svc.base() + u'/';
        MyUrl_e::myUrl_referer = svc.base() + u'/';
        MyUrl_e::myUrl_origin = svc.base();
        MyUrl_e::myUrl_host = QStringLiteral("127.0.0.1:%1").arg(svc.port());
        svc.on("GET", QStringLiteral("/media/ok"), FakeReply::bytes(media));
        svc.on("GET", QStringLiteral("/media/missing"), FakeReply::text("<html>404 Not Found</html>", "text/html", 404));
        FakeReply partial = FakeReply::bytes(media.left(100));
        partial.status = 206;
        svc.on("GET", QStringLiteral("/media/partial"), partial);
        svc.on("GET", QStringLiteral("/media/empty"), FakeReply::bytes(QByteArray()));
    }
    // Qt Test calls this before every test function and every data row.
    void init() { svc.clearRequests(); }

    void download_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<bool>("ok");
        const auto add = [&](const char *name, MySrcType_e kind, const QString &url, bool fullDisk, bool ok) {
            QTest::addRow("%s", name) << int(kind) << url << fullDisk << ok;
        };
        const QString ok = svc.url("/media/ok");
        add("link", MySrcType_e::UrlLink, ok, false, true);
        // The query holds a recognisable word, which the failure branch of download() looks for in
        // the log.
        add("link, 404 page", MySrcType_e::UrlLink, svc.url("/media/missing?sign=s3cret"), false, false);
        // 206 is a success status, but it announces only a part of the body, so the download has
        // to count as failed.
        add("link, 206", MySrcType_e::UrlLink, svc.url("/media/partial"), false, false);
        add("link, cut mid-body", MySrcType_e::UrlLink, cut.url("/song.mp3"), false, false);
        add("link, full disk", MySrcType_e::UrlLink, ok, true, false);
        add("object storage", MySrcType_e::MyCos, ok, false, true);
        add("object storage, cut mid-body", MySrcType_e::MyCos, cut.url("/song.mp3"), false, false);
        add("object storage, full disk", MySrcType_e::MyCos, ok, true, false);
        add("service id", MySrcType_e::MyId, ok, false, true);
        add("service link, 404 page", MySrcType_e::MyLink, svc.url("/media/missing"), false, false);
        add("bilibili", MySrcType_e::Bili, ok, false, true);
        // A success status with no bytes is a failure as well, because an empty file is not a
        // song.
        add("bilibili, empty body", MySrcType_e::Bili, svc.url("/media/empty"), false, false);
    }
    void download()
    {
        QFETCH(int, kind);
        QFETCH(QString, url);
        QFETCH(bool, fullDisk);
        QFETCH(bool, ok);
        // The row name becomes the folder name, so each row starts with a folder that does not
        // exist yet.
        const QString folder = folderOf(QString::fromLatin1(QTest::currentDataTag()));
        const QString target = folder + QStringLiteral("/music/song.mp3");
        const MySrc_c<MySrcInfo_c> source(url, MySrcInfo_c{MySrcType_e(kind)});
        QList<std::pair<qint64, qint64>> progress;
        SevereLog log;
        std::optional<QString> got;
        {
            // The limit lives only inside this block, so it is lifted before the checks below use
            // the disk. The callback holds progress by reference, which works because the task is
            // waited for here.
            std::optional<FullDisk> limit;
            if (fullDisk)
                limit.emplace(1000);
            got = waitOrThrow(MySrcTransfer_c::downAudioSrcToFile(
                source, target, [&](qint64 received, qint64 total) { progress << std::pair{received, total}; }));
        }
        if (ok) {
            QCOMPARE(got, target);
            QCOMPARE(readAll(target), media);
            // Hidden entries are listed too, so a temporary file left beside the song would make
            // this fail, even under a dotted name.
            QCOMPARE(QDir(folder + QStringLiteral("/music")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{"song.mp3"});
            QVERIFY(!progress.isEmpty());
            // The last report must reach the full 8003 bytes. The total is left unchecked.
            QCOMPARE(progress.last().first, media.size());
        } else {
            QCOMPARE(got, std::nullopt);
            // The check is on the folder above music, so a failed download must also remove the
            // folders it created, not just its file.
            QVERIFY2(!QDir(folder).exists(), "a failed download left a file or folder behind");
            QVERIFY(log.prefixes().contains(QStringLiteral("下载到文件失败")));
            QVERIFY(!log.entries.join(u' ').contains(QStringLiteral("s3cret")));   // signed queries stay out of logs
        }
    }

    // A large body streams to the file, written by a thread other than the one receiving it:
    // the GUI thread neither holds the whole of it nor waits on the disk.
    void streamsOffTheGuiThread_data()
    {
        QTest::addColumn<int>("kind");
        for (MySrcType_e k : {MySrcType_e::UrlLink, MySrcType_e::MyCos, MySrcType_e::MyId, MySrcType_e::Bili})
            QTest::addRow("%s", qPrintable(mySrcTypeWord(k))) << int(k);
    }
    void streamsOffTheGuiThread()
    {
        QFETCH(int, kind);
        QByteArray body(8 * 1024 * 1024, '\0');
        // The term i * 7 alone repeats every 256 bytes. Adding i / 4096 shifts the pattern by one
        // in each 4096 byte block, so byte 0 is 0 and byte 4096 is 1. A block written twice,
        // dropped or swapped with its neighbour is therefore noticed.
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(i * 7 + i / 4096);
        ThreadedBodyServer server(body);
        const QString target = folderOf(QStringLiteral("stream%1").arg(kind)) + QStringLiteral("/song.mp3");
        const MySrc_c<MySrcInfo_c> source(server.url(QStringLiteral("/song.mp3")), MySrcInfo_c{MySrcType_e(kind)});
        // Both readings are taken on the thread that waits for the download, so the difference
        // covers just what this thread wrote in between.
        const qint64 before = threadBytesWritten();
        QCOMPARE(waitOrThrow(MySrcTransfer_c::downAudioSrcToFile(source, target)), target);
        const qint64 written = threadBytesWritten() - before;
        QCOMPARE(readAll(target), body);
        // The bound is 8388608 / 8 = 1048576 bytes. It leaves room for small writes such as the
        // request, but a thread that wrote the body to the file itself would exceed it eight times
        // over.
        QVERIFY2(written < body.size() / 8, qPrintable(QString::number(written)));
    }

    void failureKeepsEarlierFile()
    {
        const QString target = folderOf(QStringLiteral("earlier")) + QStringLiteral("/song.mp3");
        // With a file already at the target, a failure must leave it byte for byte as it was. New
        // bytes therefore cannot go into the target before the download is known to be complete.
        QVERIFY(writeFile(target, "complete earlier copy"));
        for (const QString &url : {svc.url("/media/missing"), cut.url("/x")}) {
            const MySrc_c<MySrcInfo_c> source(url, MySrcInfo_c{MySrcType_e::UrlLink});
            QCOMPARE(waitOrThrow(MySrcTransfer_c::downAudioSrcToFile(source, target)), std::nullopt);
            QCOMPARE(readAll(target), QByteArray("complete earlier copy"));
            // No partial file may stay beside the earlier copy. The folder itself must remain
            // here, as it existed before the download.
            QCOMPARE(QDir(folderOf(QStringLiteral("earlier"))).entryList(QDir::Files | QDir::Hidden), QStringList{"song.mp3"});
        }
    }

    void localKindsSendNothing_data()
    {
        QTest::addColumn<int>("kind");
        for (MySrcType_e k : {MySrcType_e::Local, MySrcType_e::LocalCache, MySrcType_e::LocalCacheId, MySrcType_e::Asset,
                              MySrcType_e::Undefined})
            QTest::addRow("%s", qPrintable(mySrcTypeWord(k))) << int(k);
    }
    void localKindsSendNothing()
    {
        QFETCH(int, kind);
        // The address is one that works for the web kinds, so a nullopt result shows that the kind
        // alone decides, before any request or folder is made.
        const MySrc_c<MySrcInfo_c> source(svc.url("/media/ok"), MySrcInfo_c{MySrcType_e(kind)});
        const QString target = folderOf(QStringLiteral("local")) + QStringLiteral("/a.mp3");
        QCOMPARE(waitOrThrow(MySrcTransfer_c::downAudioSrcToFile(source, target)), std::nullopt);
        QVERIFY(svc.requests().isEmpty());
        QVERIFY(!QDir(folderOf(QStringLiteral("local"))).exists());
    }

    void webdav()
    {
        // The WebDAV source is packed as text into the src of an outer source. The transfer has to
        // unpack it to hand the reader the inner path, /dav/a.flac.
        const WebdavSrc_c inner(QStringLiteral("3"), WebdavSrcInfo_c{MySrcType_e::MyId, QStringLiteral("/dav/a.flac")});
        const MySrc_c<MySrcInfo_c> source(inner.toString(), MySrcInfo_c{MySrcType_e::Webdav});
        const QString target = folderOf(QStringLiteral("webdav")) + QStringLiteral("/a.flac");
        QCOMPARE(waitOrThrow(MySrcTransfer_c::downAudioSrcToFile(source, target)), std::nullopt);   // no client

        QStringList asked;
        bool succeed = false;
        // The parameters are taken by value, so the coroutine owns its copies even if it is
        // suspended. asked and succeed are captured by reference, which lets the test switch the
        // outcome between two calls.
        MySrcTransfer_c::setWebdavReader([&](WebdavSrc_c s, QString path, MyCacheProgressFn) -> QCoro::Task<bool> {
            asked << s.info.path;
            writeFile(path, "half");
            co_return succeed;
        });
        QCOMPARE(waitOrThrow(MySrcTransfer_c::downAudioSrcToFile(source, target)), std::nullopt);
        // The reader wrote its file before reporting failure, so the transfer must clean up after
        // it, including the folder.
        QVERIFY(!QDir(folderOf(QStringLiteral("webdav"))).exists());
        succeed = true;
        QCOMPARE(waitOrThrow(MySrcTransfer_c::downAudioSrcToFile(source, target)), target);
        QCOMPARE(readAll(target), QByteArray("half"));
        // Two entries for two calls: a failed read is not repeated.
        QCOMPARE(asked, (QStringList{"/dav/a.flac", "/dav/a.flac"}));
        // The reader is static and refers to locals of this function, so it must be cleared before
        // they go out of scope.
        MySrcTransfer_c::setWebdavReader({});
    }

    void uploadImage()
    {
        FakeCos cos(svc);
        // 16 header bytes and 3000 more make 3016. The file name has no extension, so the type
        // image/png expected below has to come from the bytes.
        const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + QByteArray(3000, '\x01');
        const QString file = QDir::homePath() + QStringLiteral("/cover");
        QVERIFY(writeFile(file, png));
        QList<std::pair<qint64, qint64>> sent;
        const auto result = waitOrThrow(MySrcTransfer_c::cos_upload(
            file, {.onSendProgress = [&](qint64 done, qint64 total) { sent << std::pair{done, total}; }}));
        // The stored name contains the MD5 of the bytes, so it also shows that the content arrived
        // unchanged.
        const QString name = QStringLiteral("obj-") + hex(QCryptographicHash::Md5, png);
        QVERIFY(result);
        QCOMPARE(result->info.type, MySrcType_e::MyCos);
        QCOMPARE(result->src, svc.url(QStringLiteral("/cos/object?name=") + name));
        QCOMPARE(cos.objects.value(name), png);

        // The first step announces hashes, size and type and asks for an upload address. The bytes
        // follow in a PUT, and a last request turns the object name into a download address.
        // value(0) gives an empty request when none was made, so a skipped step fails the
        // comparison.
        const FakeRequest ask = svc.requestsTo(QStringLiteral("/api/proxy/cos/upload/geturl")).value(0);
        QCOMPARE(ask.query.queryItemValue(QStringLiteral("hash_md5")), hex(QCryptographicHash::Md5, png));
        QCOMPARE(ask.query.queryItemValue(QStringLiteral("hash_sha1")), hex(QCryptographicHash::Sha1, png));
        QCOMPARE(ask.query.queryItemValue(QStringLiteral("size")), QString::number(png.size()));
        // No file type was passed, so 1 is the default.
        QCOMPARE(ask.query.queryItemValue(QStringLiteral("type")), QStringLiteral("1"));
        const FakeRequest put = svc.requestsTo(QStringLiteral("/cos/object")).value(0);
        QCOMPARE(put.header("content-type"), QByteArray("image/png"));
        QCOMPARE(put.header("x-cos-meta-md5"), hex(QCryptographicHash::Md5, png).toLatin1());
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.last().first, png.size());
        QCOMPARE(svc.requestsTo(QStringLiteral("/api/proxy/cos/down/geturl")).value(0).query.queryItemValue("name"), name);
    }

    // The log upload sends bytes of another type: its success is a success too.
    void uploadLog()
    {
        FakeCos cos(svc);
        // There is no file here: the bytes come from in_data.
        const auto result = waitOrThrow(MySrcTransfer_c::cos_upload(std::nullopt, {.fileType = 12, .in_data = QByteArray("log lines")}));
        QVERIFY(result);
        QCOMPARE(result->info.type, MySrcType_e::MyCos);
        QCOMPARE(cos.objects.size(), 1);
        // For this type no download address is asked for, and the source holds the bare object
        // name instead of a link.
        QCOMPARE(result->src, cos.objects.keys().first());
        QCOMPARE(svc.requestsTo(QStringLiteral("/cos/object")).value(0).header("content-type"), QByteArray("text/plain"));
        QVERIFY(svc.requestsTo(QStringLiteral("/api/proxy/cos/down/geturl")).isEmpty());
    }

    void uploadAnswers_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<int>("putStatus");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("puts");
        // Code 4013 skips the PUT but still counts as a success: the name in the answer is used to
        // ask for the download address.
        QTest::addRow("already stored") << qint64(4013) << 200 << true << 0;
        QTest::addRow("storage refuses the bytes") << qint64(2000) << 500 << false << 1;
        // A refusal in the first step ends the upload, so no bytes are sent although the storage
        // would have answered 200.
        QTest::addRow("service refuses: too large") << qint64(4015) << 200 << false << 0;
    }
    void uploadAnswers()
    {
        QFETCH(qint64, code);
        QFETCH(int, putStatus);
        QFETCH(bool, ok);
        QFETCH(int, puts);
        FakeCos cos(svc);
        cos.putStatus = putStatus;
        // For 2000 the fake keeps its own answer. Other codes replace it with one that carries a
        // fixed name.
        if (code != 2000)
            cos.uploadAnswer = FakeReply::envelope(code, "stored-name");
        const auto result = waitOrThrow(MySrcTransfer_c::cos_upload(std::nullopt, {.doErrTip = false, .in_data = QByteArray("abc")}));
        QCOMPARE(bool(result), ok);
        QCOMPARE(svc.requestsTo(QStringLiteral("/cos/object")).size(), puts);
        // The download address is requested only after a success, so a refused upload must not
        // cause this request.
        QCOMPARE(svc.requestsTo(QStringLiteral("/api/proxy/cos/down/geturl")).size(), ok ? 1 : 0);
        if (ok)
            QCOMPARE(result->src, svc.url(QStringLiteral("/cos/object?name=stored-name")));
    }

    void uploadNothing()
    {
        FakeCos cos(svc);
        const QString empty = QDir::homePath() + QStringLiteral("/empty");
        QVERIFY(writeFile(empty, QByteArray()));
        // No input, an empty file and a path with no file are each rejected before the first
        // request, so the service sees nothing at all.
        QCOMPARE(bool(waitOrThrow(MySrcTransfer_c::cos_upload(std::nullopt))), false);
        QCOMPARE(bool(waitOrThrow(MySrcTransfer_c::cos_upload(empty))), false);
        QCOMPARE(bool(waitOrThrow(MySrcTransfer_c::cos_upload(empty + u'x'))), false);
        QVERIFY(svc.requests().isEmpty());
    }

    void sendTimeout_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("seconds");
        // The time grows by 20 seconds per MiB: 3 MiB gives 60 and 1.5 MiB gives 30. Half a MiB
        // would come to 10 but gets 20, so small uploads have a lower bound.
        QTest::addRow("3 MiB") << qint64(3 * 1048576) << qint64(60);
        QTest::addRow("512 KiB") << qint64(524288) << qint64(20);
        QTest::addRow("1.5 MiB") << qint64(1572864) << qint64(30);
    }
    void sendTimeout()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, seconds);
        QCOMPARE(MySrcTransfer_c::cosSendTimeout(size).count(), seconds);
    }
};

QTEST_GUILESS_MAIN(TestSrcTransfer)
#include "tst_srctransfer.moc"
