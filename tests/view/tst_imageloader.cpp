// The image view's loader: sources by kind with their headers, WebDAV credentials, the memory
// and disk caches, the time limit, failures and cancellation.
#include "MyBiliUrl_e.h"
#include "FakeService.h"
#include "FakeSockets.h"
#include "MyImageLoader.h"
#include "MyNetHeaders_c.h"
#include "MyGlobalUtil_c.h"
#include "MyNet_c.h"
#include "MyNetTransfer.h"
#include "MyNetTypes.h"
#include "TestWait.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray pngBytes(QSize size = {40, 20}, QColor colour = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

MySrcImage_c picture(MySrcType_e kind, const QString &value) { return MySrcImage_c(value, MySrcInfo_c{kind}); }

QString webdavValue(const QString &connection, const QString &path)
{
    return WebdavSrc_c(connection, WebdavSrcInfo_c{.type = MySrcType_e::MyId, .path = path}).toString();
}

QString md5(const QString &s) { return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex()); }

// The parameters of a "Digest …" authorization value.
QHash<QString, QString> digestParams(const QString &value)
{
    QHash<QString, QString> out;
    static const QRegularExpression param(u"([a-z]+)=(?:\"([^\"]*)\"|([^,\\s]+))"_s);
    for (auto it = param.globalMatch(value.mid(7)); it.hasNext();) {
        const auto m = it.next();
        out.insert(m.captured(1), m.captured(2).isNull() ? m.captured(3) : m.captured(2));
    }
    return out;
}

// A WebDAV server that wants Digest credentials for user "ann", password "pw".
FakeReply digestGuard(const FakeRequest &r, const QByteArray &body)
{
    const QString value = QString::fromLatin1(r.header("Authorization"));
    if (!value.startsWith(u"Digest "_s)) {
        FakeReply challenge = FakeReply::text("login", "text/plain", 401);
        challenge.headers.append({QByteArray("WWW-Authenticate"), QByteArray("Digest realm=\"dav\", nonce=\"n0nce\", qop=\"auth\", algorithm=MD5")});
        return challenge;
    }
    const auto p = digestParams(value);
    const QString ha1 = md5(u"ann:dav:pw"_s);
    const QString ha2 = md5(u"GET:"_s + p.value(u"uri"_s));
    const QString expected = md5(ha1 + u":n0nce:"_s + p.value(u"nc"_s) + u':' + p.value(u"cnonce"_s) + u":auth:"_s + ha2);
    if (p.value(u"username"_s) != u"ann" || p.value(u"uri"_s) != r.path || p.value(u"response"_s) != expected)
        return FakeReply::text("bad credentials", "text/plain", 403);
    return FakeReply::bytes(body);
}

} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MyImageLoader> m_loader;
    std::unique_ptr<FakeService> m_server;   // the picture host
    std::unique_ptr<FakeService> m_other;    // another port on the same machine
    QByteArray m_png = pngBytes();

    MyImageResult_c load(const MyImagePlan_c &plan, QSize size = {}, QColor dim = {})
    {
        return waitOrThrow(m_loader->load(plan, size, dim));
    }
    MyImageResult_c loadSrc(const MySrcImage_c &src, MySrcType_e autoKind = MySrcType_e::Undefined)
    {
        return load(myImagePlan(src, autoKind));
    }
    QString cacheFolder() const { return m_dir->path() + u"/netImage"_s; }
    // The results of loads started together, in their order.
    static QList<MyImageResult_c> results(std::vector<QCoro::Task<MyImageResult_c>> &loads)
    {
        QList<MyImageResult_c> out;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            for (auto &load : loads)
                out << co_await std::move(load);
        }());
        return out;
    }
    MyImagePlan_c linkPlan(const QString &address) const { return myImagePlan(picture(MySrcType_e::UrlLink, address)); }

private slots:
    void initTestCase()
    {
        // The client description carries the device information read at start.
        QCoro::waitFor(MyGlobalUtil_c::initDeviceInfo());
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_loader = std::make_unique<MyImageLoader>();
        m_loader->env().diskCacheFolder = [this] { return cacheFolder(); };
        m_server = std::make_unique<FakeService>();
        m_other = std::make_unique<FakeService>();
        m_server->on("GET", u"/a.png"_s, FakeReply::bytes(m_png));
        m_other->on("GET", u"/a.png"_s, FakeReply::bytes(m_png));
        MySrcImage_c::setHooks({.imageCacheFolder = [this] { return m_dir->path() + u"/image"_s; }});
    }
    void cleanup()
    {
        m_loader.reset();
        m_server.reset();
        m_other.reset();
        MySrcImage_c::setHooks({});
    }

    // Network kinds go to the address with the headers their host needs; file kinds and assets
    // never touch the network.
    void sourcesByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("autoKind");
        QTest::addColumn<QByteArray>("referer");     // expected Referer; "-" no request at all
        QTest::addColumn<bool>("clientAgent");       // User-Agent is the client description
        const int undef = int(MySrcType_e::Undefined);
        QTest::addRow("bili") << int(MySrcType_e::Bili) << undef << (MyBiliUrl_e::www() + u'/').toUtf8() << false;
        QTest::addRow("link") << int(MySrcType_e::UrlLink) << undef << QByteArray() << false;
        QTest::addRow("mylink") << int(MySrcType_e::MyLink) << undef << MyNetHeaders_c::srcReferer.toUtf8() << true;
        QTest::addRow("myid") << int(MySrcType_e::MyId) << undef << QByteArray() << false;
        QTest::addRow("mycos") << int(MySrcType_e::MyCos) << undef << MyNetHeaders_c::cosSite.toUtf8() << true;
        QTest::addRow("undefined as network") << undef << undef << QByteArray() << false;
        QTest::addRow("undefined guessed as bili") << undef << int(MySrcType_e::Bili) << (MyBiliUrl_e::www() + u'/').toUtf8() << false;
        QTest::addRow("local file") << int(MySrcType_e::Local) << undef << QByteArray("-") << false;
        QTest::addRow("cache file") << int(MySrcType_e::LocalCache) << undef << QByteArray("-") << false;
        QTest::addRow("cache id") << int(MySrcType_e::LocalCacheId) << undef << QByteArray("-") << false;
        QTest::addRow("asset") << int(MySrcType_e::Asset) << undef << QByteArray("-") << false;
    }
    void sourcesByKind()
    {
        QFETCH(int, kind);
        QFETCH(int, autoKind);
        QFETCH(QByteArray, referer);
        QFETCH(bool, clientAgent);
        QDir().mkpath(m_dir->path() + u"/image"_s);
        const QString file = m_dir->path() + u"/image/c.png"_s;
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(m_png) == m_png.size());
        f.close();
        QString value = m_server->url(u"/a.png"_s);
        switch (MySrcType_e(kind)) {
        case MySrcType_e::Local:
        case MySrcType_e::LocalCache: value = file; break;
        case MySrcType_e::LocalCacheId: value = u"c.png"_s; break;
        case MySrcType_e::Asset: value = u"images/gravatar.png"_s; break;
        default: break;
        }
        const MyImageResult_c r = loadSrc(picture(MySrcType_e(kind), value), MySrcType_e(autoKind));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(!r.image.isNull());
        if (referer == "-") {
            QVERIFY(m_server->requests().isEmpty());
            return;
        }
        QCOMPARE(m_server->requests().size(), 1);
        const FakeRequest &rq = m_server->requests().constFirst();
        QCOMPARE(rq.header("Referer"), referer);
        QCOMPARE(rq.header("User-Agent") == MyNet_c::getUserAgentStr().toUtf8(), clientAgent);
        QVERIFY(!rq.hasHeader("Authorization"));
    }

    void emptyOrEscapingSourcesHaveNoLoader_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        QTest::addRow("empty link") << int(MySrcType_e::UrlLink) << QString();
        QTest::addRow("cache id leaving its folder") << int(MySrcType_e::LocalCacheId) << u"../secret.png"_s;
    }
    void emptyOrEscapingSourcesHaveNoLoader()
    {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QCOMPARE(myImagePlan(picture(MySrcType_e(kind), value)).route, MyImageRoute_e::None);
        QVERIFY(loadSrc(picture(MySrcType_e(kind), value)).empty);
    }

    // A WebDAV picture gets its connection's credentials only on the connection's own scheme,
    // host and port; a path naming another server is fetched without them.
    void webdavCredentials_data()
    {
        QTest::addColumn<QString>("base");      // the connection's base; %1 our port, %2 the other's
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ownServer");    // the request lands on m_server (else m_other)
        QTest::addColumn<bool>("withAuth");
        QTest::addRow("own server, relative path") << u"http://127.0.0.1:%1/dav/"_s << u"/a.png"_s << true << true;
        QTest::addRow("own server, full path") << u"http://127.0.0.1:%1/dav"_s << u"http://127.0.0.1:%1/a.png"_s << true << true;
        QTest::addRow("other port") << u"http://127.0.0.1:%1/"_s << u"http://127.0.0.1:%2/a.png"_s << false << false;
        QTest::addRow("other host name") << u"http://localhost:%1/"_s << u"http://127.0.0.1:%1/a.png"_s << true << false;
        QTest::addRow("other scheme") << u"https://127.0.0.1:%1/"_s << u"http://127.0.0.1:%1/a.png"_s << true << false;
    }
    void webdavCredentials()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(bool, ownServer);
        QFETCH(bool, withAuth);
        const auto fill = [this](QString s) {
            return s.replace(u"%1"_s, QString::number(m_server->port())).replace(u"%2"_s, QString::number(m_other->port()));
        };
        const QString baseUrl = fill(base);
        m_loader->env().webdavClient = [baseUrl](WebdavSrc_c ref) -> QCoro::Task<std::optional<MyImageWebdavClient_c>> {
            if (ref.src != u"7")
                co_return std::nullopt;
            co_return MyImageWebdavClient_c::basic(baseUrl, u"ann"_s, u"pw"_s);
        };
        m_server->on("GET", u"/dav/a.png"_s, FakeReply::bytes(m_png));
        const MyImageResult_c r = loadSrc(picture(MySrcType_e::Webdav, webdavValue(u"7"_s, fill(path))));
        QVERIFY2(r.ok(), qPrintable(r.error));
        FakeService *hit = ownServer ? m_server.get() : m_other.get();
        FakeService *missed = ownServer ? m_other.get() : m_server.get();
        QCOMPARE(hit->requests().size(), 1);
        QVERIFY(missed->requests().isEmpty());
        QCOMPARE(hit->requests().constFirst().header("Authorization"),
                 withAuth ? MyNetHeaders_c::basicAuthorization(u"ann"_s, u"pw"_s).toUtf8() : QByteArray());
    }

    // A redirect from the connection's server to another port leaves the credentials behind.
    void webdavRedirectDropsCredentials()
    {
        const QString baseUrl = m_server->base();
        m_loader->env().webdavClient = [baseUrl](WebdavSrc_c) -> QCoro::Task<std::optional<MyImageWebdavClient_c>> {
            co_return MyImageWebdavClient_c::basic(baseUrl, u"ann"_s, u"pw"_s);
        };
        m_server->on("GET", u"/moved.png"_s, FakeReply::redirect(m_other->url(u"/a.png"_s)));
        const MyImageResult_c r = loadSrc(picture(MySrcType_e::Webdav, webdavValue(u"7"_s, u"/moved.png"_s)));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(m_server->requests().constFirst().hasHeader("Authorization"));
        QCOMPARE(m_other->requests().size(), 1);
        QVERIFY(!m_other->requests().constFirst().hasHeader("Authorization"));
    }

    void webdavDigest()
    {
        const QString baseUrl = m_server->url(u"/dav"_s);
        m_loader->env().webdavClient = [baseUrl](WebdavSrc_c) -> QCoro::Task<std::optional<MyImageWebdavClient_c>> {
            co_return MyImageWebdavClient_c::digest(baseUrl, u"ann"_s, u"pw"_s);
        };
        const QByteArray png = m_png;
        m_server->on("GET", u"/dav/my cover.png"_s, [png](const FakeRequest &r) { return digestGuard(r, png); });
        const MyImageResult_c r = loadSrc(picture(MySrcType_e::Webdav, webdavValue(u"7"_s, u"my cover.png"_s)));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(m_server->requests().size(), 2);   // the challenge, then the answer
    }

    void webdavWithoutConnectionIsEmpty()
    {
        m_loader->env().webdavClient = [](WebdavSrc_c) -> QCoro::Task<std::optional<MyImageWebdavClient_c>> {
            co_return std::nullopt;
        };
        const MyImageResult_c r = loadSrc(picture(MySrcType_e::Webdav, webdavValue(u"9"_s, u"/a.png"_s)));
        QVERIFY(r.empty);
        QVERIFY(r.error.isEmpty());
        QVERIFY(m_server->requests().isEmpty());
    }

    // The second load comes from memory, and after the memory is emptied from the disk cache:
    // the server sees one request in all.
    void memoryThenDisk()
    {
        const MyImagePlan_c plan = myImagePlan(picture(MySrcType_e::UrlLink, m_server->url(u"/a.png"_s)));
        QVERIFY(load(plan).ok());
        QVERIFY(load(plan).ok());
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_loader->memoryCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_loader->diskFileOf(plan.address)), 10000);
        m_loader->clearMemory();
        const MyImageResult_c fromDisk = load(plan, QSize(10, 10));
        QVERIFY(fromDisk.ok());
        QCOMPARE(fromDisk.image.size(), QSize(20, 10));   // scaled down to cover 10 × 10
        QCOMPARE(m_server->requests().size(), 1);
        waitOrThrow(m_loader->clearDisk());
        QVERIFY(!QFileInfo::exists(m_loader->diskFileOf(plan.address)));
    }

    // A disk cache file that no longer decodes is dropped and the picture fetched again.
    void brokenDiskFileIsFetchedAgain()
    {
        const MyImagePlan_c plan = myImagePlan(picture(MySrcType_e::UrlLink, m_server->url(u"/a.png"_s)));
        const QString file = m_loader->diskFileOf(plan.address);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("half a picture") > 0);
        broken.close();
        const MyImageResult_c r = load(plan);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(m_server->requests().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(file).size(), qint64(m_png.size()), 10000);
    }

    void silentServerEndsAtTheLimit()
    {
        FakeReply silent;
        silent.hang = true;
        m_server->on("GET", u"/slow.png"_s, silent);
        m_loader->setTimeout(std::chrono::milliseconds(300));
        const MyImageResult_c r = load(myImagePlan(picture(MySrcType_e::UrlLink, m_server->url(u"/slow.png"_s))));
        QVERIFY2(r.error.contains(u"time-out"_s), qPrintable(r.error));
    }

    void failuresGiveAnError_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("404") << u"/missing.png"_s;
        QTest::addRow("broken bytes") << u"/broken.png"_s;
        QTest::addRow("truncated picture") << u"/cut.png"_s;
    }
    void failuresGiveAnError()
    {
        QFETCH(QString, path);
        m_server->on("GET", u"/broken.png"_s, FakeReply::bytes("this is not a picture"));
        m_server->on("GET", u"/cut.png"_s, FakeReply::bytes(m_png.left(20)));
        const MyImagePlan_c plan = myImagePlan(picture(MySrcType_e::UrlLink, m_server->url(path)));
        const MyImageResult_c r = load(plan);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(m_loader->memoryCount(), 0);
        QTest::qWait(50);
        QVERIFY(!QFileInfo::exists(m_loader->diskFileOf(plan.address)));
    }

    // Two pictures from hosts that answer with far more than a picture can be, loading at once
    // (together within the shared limit): each load ends at the picture limit of 16 MiB with an
    // error saying so, its connection dropped once the limit is passed (an announced length past
    // it, before any of the body). A picture just at the limit is read whole (and then is no
    // picture).
    void oversizedPicturesEndAtTheLimit_data()
    {
        QTest::addColumn<qint64>("size");     // HugeAnswerServer::kEndless: no end
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("refused");    // the load ends at the limit
        QTest::addColumn<bool>("dropped");    // … and the host sees its answer cut short
        constexpr qint64 mib = 1024 * 1024;
        QTest::addRow("endless") << HugeAnswerServer::kEndless << false << true << true;
        QTest::addRow("200 MiB announced") << 200 * mib << true << true << true;
        QTest::addRow("one byte past the limit") << 16 * mib + 1 << false << true << false;
        QTest::addRow("just at the limit") << 16 * mib << false << false << false;
    }
    void oversizedPicturesEndAtTheLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, announced);
        QFETCH(bool, refused);
        QFETCH(bool, dropped);
        constexpr qint64 limit = 16 * 1024 * 1024;
        std::vector<std::unique_ptr<HugeAnswerServer>> hosts;
        std::vector<QCoro::Task<MyImageResult_c>> loads;
        for (int i = 0; i < 2; ++i) {
            hosts.push_back(std::make_unique<HugeAnswerServer>(size, announced, "image/png"));
            loads.push_back(m_loader->load(myImagePlan(picture(MySrcType_e::UrlLink, hosts.back()->url(u"/cover.png"_s)))));
        }
        const QList<MyImageResult_c> ended = results(loads);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(QTest::qWaitFor([&] { return hosts[i]->ended() == 1; }, 60000));
            const MyImageResult_c &r = ended[i];
            if (dropped) {
                // What went out before the load dropped the connection: what it took of the body
                // (none of an announced one, one byte past the limit of an endless one), what its
                // reply holds beyond that, and what the sockets on the way hold.
                const qint64 taken = announced ? 0 : limit + 1;
                const qint64 most = taken + myNetMemoryBacklog + hosts[i]->buffered();
                QVERIFY2(hosts[i]->lastSent() <= most, qPrintable(u"%1 bytes sent, at most %2 read"_s.arg(hosts[i]->lastSent()).arg(most)));
                QVERIFY(hosts[i]->lastCutByClient());
            }
            QVERIFY(!r.ok());
            QCOMPARE(r.error.contains(u"larger than"_s), refused);
            if (refused)
                QVERIFY2(r.error.contains(u"the answer is larger than 16 MiB"_s), qPrintable(r.error));
            else
                QVERIFY(!hosts[i]->lastCutByClient());
        }
        QCOMPARE(m_loader->memoryCount(), 0);
    }

    // Views that ask for one address at once, each at its own size, clip and dimming (a list's
    // rows, a row whose box is still settling), share one request: the host sees one per
    // address, whether the answer is a picture, one without end or none at all; each view gets
    // its own size of the picture, or the same failure. Another address is fetched as well.
    void oneRequestPerAddress_data()
    {
        QTest::addColumn<QString>("answer");   // "picture", "endless" or "silent"
        QTest::addRow("picture") << u"picture"_s;
        QTest::addRow("endless") << u"endless"_s;
        QTest::addRow("silent") << u"silent"_s;
    }
    void oneRequestPerAddress()
    {
        QFETCH(QString, answer);
        PictureHost host(pngBytes({80, 40}));
        FakeReply silent;
        silent.hang = true;
        m_server->on("GET", u"/silent/a.png"_s, silent);
        m_server->on("GET", u"/silent/b.png"_s, silent);
        m_loader->setTimeout(std::chrono::milliseconds(answer == u"silent" ? 1500 : 60000));
        const auto pathOf = [&](const QString &name) { return u"/%1/%2"_s.arg(answer == u"picture" ? u"normal"_s : answer, name); };
        const auto address = [&](const QString &name) {
            return answer == u"silent" ? m_server->url(pathOf(name)) : host.url(pathOf(name));
        };
        const auto requests = [&](const QString &name) {
            return answer == u"silent" ? int(m_server->requestsTo(pathOf(name)).size()) : host.requestsTo(pathOf(name));
        };
        const QList<QSize> sizes{{}, {20, 10}, {21, 10}, {40, 40}};
        std::vector<QCoro::Task<MyImageResult_c>> loads;
        for (const QSize &size : sizes)
            loads.push_back(m_loader->load(linkPlan(address(u"a.png"_s)), size, size.width() == 21 ? QColor(0, 0, 0, 128) : QColor(), {},
                                           MyImageClip_c{false, double(size.width()) / 4, QSizeF(size)}));
        loads.push_back(m_loader->load(linkPlan(address(u"b.png"_s))));
        const QList<MyImageResult_c> r = results(loads);
        QCOMPARE(requests(u"a.png"_s), 1);
        QCOMPARE(requests(u"b.png"_s), 1);
        for (int i = 0; i < r.size(); ++i) {
            if (answer == u"picture") {
                QVERIFY2(r[i].ok(), qPrintable(r[i].error));
                // Scaled to cover the size asked for, then cut to the clip's box.
                const QList<QSize> shown{{80, 40}, {20, 10}, {21, 10}, {40, 40}, {80, 40}};
                QCOMPARE(r[i].image.size(), shown[i]);
            } else {
                QVERIFY2(r[i].error.contains(answer == u"silent" ? u"time-out"_s : u"larger than"_s), qPrintable(r[i].error));
            }
        }
        QCOMPARE(m_loader->pendingCount(), 0);
    }

    // A view that goes away leaves the request to the others that wait for it; when the last one
    // has gone the request is dropped, and a view asking again later makes a new one.
    void aViewLeavingKeepsTheRequestForTheOthers()
    {
        m_server->on("GET", u"/late.png"_s, FakeReply::bytes(m_png).after(std::chrono::milliseconds(1500)));
        const MyImagePlan_c plan = linkPlan(m_server->url(u"/late.png"_s));
        const auto leaving = std::make_shared<MyCancelToken_c>();
        std::optional<MyImageResult_c> left;
        QCoro::connect(m_loader->load(plan, {10, 10}, {}, leaving), this, [&left](const MyImageResult_c &r) { left = r; });
        std::vector<QCoro::Task<MyImageResult_c>> staying;
        staying.push_back(m_loader->load(plan, {20, 10}));
        staying.push_back(m_loader->load(plan));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(u"/late.png"_s).size(), 1, 10000);
        leaving->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(left.has_value(), 10000);
        QVERIFY(left->empty);
        for (const MyImageResult_c &r : results(staying))
            QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(m_server->requestsTo(u"/late.png"_s).size(), 1);

        // Every view gone: the request is dropped, and the next view sends a new one.
        FakeReply silent;
        silent.hang = true;
        m_server->on("GET", u"/silent.png"_s, silent);
        const MyImagePlan_c hanging = linkPlan(m_server->url(u"/silent.png"_s));
        QList<std::shared_ptr<MyCancelToken_c>> tokens;
        int ended = 0;
        for (const QSize size : {QSize(10, 10), QSize(20, 20)}) {
            tokens << std::make_shared<MyCancelToken_c>();
            QCoro::connect(m_loader->load(hanging, size, {}, tokens.constLast()), this, [&ended](const MyImageResult_c &r) {
                ended += r.empty ? 1 : 100;
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(u"/silent.png"_s).size(), 1, 10000);
        for (const auto &token : tokens)
            token->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(ended, 2, 10000);
        QCOMPARE(m_loader->pendingCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_loader->requestCount(), 0, 10000);
        m_loader->setTimeout(std::chrono::milliseconds(300));
        const MyImageResult_c again = load(hanging);
        QVERIFY2(again.error.contains(u"time-out"_s), qPrintable(again.error));
        QCOMPARE(m_server->requestsTo(u"/silent.png"_s).size(), 2);
    }

    // Six pictures of one host answered without end, loading at once: by the loader's count of
    // what their answers brought, together they never hold more than the shared limit of 48 MiB
    // (and do come near it). Each time they reach it the one holding the most is dropped, with an
    // error saying so; every load ends in an error (its view shows its error view), nothing is
    // kept and every connection is dropped.
    void picturesTogetherStayWithinTheSharedLimit()
    {
        PictureHost host(m_png);
        std::vector<QCoro::Task<MyImageResult_c>> loads;
        for (int i = 0; i < 6; ++i)
            loads.push_back(m_loader->load(linkPlan(host.url(u"/endless/%1.png"_s.arg(i))), {40, 40}));
        const QList<MyImageResult_c> r = results(loads);
        int together = 0;
        for (const MyImageResult_c &one : r) {
            QVERIFY2(one.error.contains(u"larger than"_s), qPrintable(one.error));
            together += one.error.contains(u"the pictures loading together are larger than 48 MiB"_s) ? 1 : 0;
        }
        QVERIFY(together >= 1);
        const qint64 most = m_loader->mostRequestBytes();
        QVERIFY2(most <= MyImageLoader::sharedLimit && most > MyImageLoader::sharedLimit - MyImageLoader::pictureLimit,
                 qPrintable(QString::number(most)));
        QCOMPARE(m_loader->requestBytes(), 0);
        QCOMPARE(m_loader->requestCount(), 0);
        QCOMPARE(m_loader->memoryCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(host.open(), 0, 10000);
        QCOMPARE(host.requests(), 6);
    }

    void missingFileGivesAnError()
    {
        const MyImageResult_c r = loadSrc(picture(MySrcType_e::Local, m_dir->path() + u"/nothing.png"_s));
        QVERIFY(!r.error.isEmpty());
    }

    void cancelEndsTheLoad()
    {
        FakeReply silent;
        silent.hang = true;
        m_server->on("GET", u"/slow.png"_s, silent);
        auto token = std::make_shared<MyCancelToken_c>();
        std::optional<MyImageResult_c> result;
        QCoro::connect(m_loader->load(myImagePlan(picture(MySrcType_e::UrlLink, m_server->url(u"/slow.png"_s))), {}, {}, token),
                       this, [&result](const MyImageResult_c &r) { result = r; });
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, 10000);
        QCOMPARE(m_loader->pendingCount(), 1);
        token->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QVERIFY(result->empty);
        QVERIFY(result->error.isEmpty());
        QCOMPARE(m_loader->pendingCount(), 0);
    }

    // Night dimming lies over the painted pixels only: transparent ones stay transparent.
    void dimmingCoversPaintedPixelsOnly()
    {
        QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
        image.setPixelColor(0, 0, Qt::white);
        image.setPixelColor(1, 0, Qt::transparent);
        const QImage out = MyImageLoader::dimmed(image, QColor(0, 0, 0, 128));
        QCOMPARE(out.pixelColor(1, 0).alpha(), 0);
        QCOMPARE(out.pixelColor(0, 0).alpha(), 255);
        QVERIFY(qAbs(out.pixelColor(0, 0).red() - 127) <= 1);
    }
};

QTEST_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
