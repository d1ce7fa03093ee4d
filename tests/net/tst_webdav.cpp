// The WebDAV client and the media relay against a real Apache (tests/support/with-webdav.sh):
// every operation under Basic, Digest, no authorisation and TLS; awkward names; a stale Digest
// nonce; the certificate rule; a redirect to a second origin, which never sees "Authorization";
// refused, missing and full folders; a PUT streamed with progress and cancelled midway, and its
// own connection's answers (a challenge, the certificate rule).
#include "MyMediaRelay.h"
#include "MyNetStreamPut.h"
#include "MyNetTransfer.h"
#include "MyWebdavClient_c.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QString env(const char *name) { return qEnvironmentVariable(name); }
QString root() { return env("TESSELO_WEBDAV_ROOT"); }

MyWebdavClientPtr client(const QString &link, QString pem = {}, QString password = env("TESSELO_WEBDAV_PASSWORD"))
{
    MyWebdavClient_c::Config config;
    config.link = link;
    config.user = env("TESSELO_WEBDAV_USER");
    config.password = std::move(password);
    config.trustedCertPem = std::move(pem);
    return std::make_shared<MyWebdavClient_c>(config);
}

// The HTTP status a failed operation ends with; 0 when it succeeded, -1 without a status. (The
// task is awaited inside a coroutine that catches: QCoro::waitFor does not end on an exception.)
template <typename T>
int statusOf(QCoro::Task<T> task)
{
    auto caught = [](QCoro::Task<T> t) -> QCoro::Task<int> {
        try {
            co_await std::move(t);
        } catch (const MyWebdavError_c &e) {
            co_return e.status().value_or(-1);
        }
        co_return 0;
    };
    return QCoro::waitFor(caught(std::move(task)));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString pem() { return QString::fromUtf8(readFile(env("TESSELO_WEBDAV_CERT"))); }

// Bytes that differ from one position to the next: a piece sent twice, dropped or out of order
// shows.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) % 253);
    return bytes;
}

std::shared_ptr<QFile> openFile(const QString &path)
{
    auto file = std::make_shared<QFile>(path);
    return file->open(QIODevice::ReadOnly) ? file : nullptr;
}

// One PUT of a file on a connection of its own, with auth's answer; the outcome (none: a
// redirect).
std::optional<MyNetOutcome_c> streamPut(const QUrl &url, std::shared_ptr<QIODevice> file, MyWebdavAuthPtr auth, const QString &trusted = {})
{
    MyNetRequest_c rq;
    rq.method = "PUT";
    rq.url = url;
    rq.bodyDevice = std::move(file);
    rq.trustedCertPem = trusted;
    rq.authorize = [auth](const QByteArray &method, const QUrl &to) { return auth->forUrl(method, to); };
    return QCoro::waitFor(myNetStreamPut(std::move(rq)));
}

// A GET through the loopback relay; the status and the body.
std::pair<int, QByteArray> relayGet(const QString &address, const QByteArray &range = {}, bool streamTitle = false)
{
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(address)};
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    if (streamTitle)
        request.setRawHeader("Icy-MetaData", "1");
    QNetworkReply *reply = nam.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(30000);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    return {status, body};
}

// How many requests of the second origin's log (from the offset `from` on) name `needle`; each
// must have come without "Authorization" (-1 once one did not).
int requestsElsewhereWithoutCredential(const QByteArray &needle, qsizetype from = 0)
{
    int seen = 0;
    for (const QByteArray &line : readFile(env("TESSELO_WEBDAV_ELSEWHERE_LOG")).mid(from).split('\n')) {
        if (!line.contains(needle))
            continue;
        if (!line.endsWith("auth=[-]")) {
            qWarning("a credential went to the second origin: %s", line.constData());
            return -1;
        }
        ++seen;
    }
    return seen;
}

} // namespace

class TestWebdav : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (env("TESSELO_WEBDAV_HTTP").isEmpty())
            QSKIP("needs with-webdav.sh (apache2)");
    }

    // Every operation of the client on each kind of share.
    void operations_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("tls");
        QTest::addRow("basic") << "/basic" << false;
        QTest::addRow("digest") << "/digest/" << false;
        QTest::addRow("open") << "/open" << false;
        QTest::addRow("tls basic, trusted certificate") << "/basic/" << true;
        QTest::addRow("tls digest, trusted certificate") << "/digest" << true;
    }
    void operations()
    {
        QFETCH(QString, link);
        QFETCH(bool, tls);
        const QString share = link.section(u'/', 1, 1);
        const QString folder = u"/ops-%1/"_s.arg(QString::fromLatin1(QTest::currentDataTag()).section(u',', 0, 0).replace(u' ', u'-'));
        auto c = client(env(tls ? "TESSELO_WEBDAV_HTTPS" : "TESSELO_WEBDAV_HTTP") + link, tls ? pem() : QString());
        QVERIFY(c->baseUrl().endsWith(u'/'));
        QCOMPARE(statusOf(c->ping()), 0);
        QCOMPARE(c->auth()->isSettled(), share != u"open"_s);

        // write makes the missing folders; the bytes arrive whole.
        QList<std::pair<qint64, qint64>> progress;
        QCOMPARE(statusOf(c->write(folder + u"deep/a.txt"_s, QByteArray("hello"), u"text/plain"_s,
                                   [&](qint64 sent, qint64 total) { progress << std::pair{sent, total}; })),
                 0);
        QCOMPARE(readFile(root() + u'/' + share + folder + u"deep/a.txt"_s), QByteArray("hello"));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), (std::pair<qint64, qint64>{5, 5}));
        QCOMPARE(QCoro::waitFor(c->read(folder + u"deep/a.txt"_s)), QByteArray("hello"));

        // A file streamed from its device arrives whole; progress only grows, up to its size.
        QTemporaryDir tmp;
        const QByteArray bytes = pattern(3 * 1024 * 1024 + 17);
        writeFile(tmp.filePath(u"f.bin"_s), bytes);
        QList<qint64> sent;
        QCOMPARE(statusOf(c->write(folder + u"deep/streamed.bin"_s, std::shared_ptr<QIODevice>(openFile(tmp.filePath(u"f.bin"_s))),
                                   u"application/octet-stream"_s, [&](qint64 done, qint64 total) {
                                       QCOMPARE(total, bytes.size());
                                       sent << done;
                                   })),
                 0);
        QVERIFY(readFile(root() + u'/' + share + folder + u"deep/streamed.bin"_s) == bytes);
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.last(), bytes.size());
        QVERIFY(std::is_sorted(sent.begin(), sent.end()));
        QCOMPARE(statusOf(c->remove(folder + u"deep/streamed.bin"_s)), 0);

        QCOMPARE(statusOf(c->mkdir(folder + u"made"_s)), 0);
        QCOMPARE(statusOf(c->mkdir(folder + u"made"_s)), 0);   // 405: it exists
        const QList<MyWebdavEntry_c> entries = QCoro::waitFor(c->readDir(folder));
        QStringList listed;
        for (const MyWebdavEntry_c &e : entries)
            listed << e.path + (e.isDir ? u" dir"_s : u" file"_s);
        listed.sort();
        QCOMPARE(listed, (QStringList{folder + u"deep/ dir"_s, folder + u"made/ dir"_s}));

        const MyWebdavEntry_c props = QCoro::waitFor(c->readProps(folder + u"deep/a.txt"_s));
        QCOMPARE(props.name, u"a.txt"_s);
        QCOMPARE(props.size, 5);
        // Apache's dates (getlastmodified an HTTP date, creationdate ISO 8601) read to the second.
        const qint64 mtime = QFileInfo(root() + u'/' + share + folder + u"deep/a.txt"_s).lastModified().toSecsSinceEpoch();
        QCOMPARE(props.modified.value_or(QDateTime()).toSecsSinceEpoch(), mtime);
        QVERIFY(props.created && qAbs(props.created->toSecsSinceEpoch() - mtime) <= 5);

        // A rename within its folder; a taken name is refused (Overwrite: F).
        QCOMPARE(statusOf(c->rename(folder + u"deep/a.txt"_s, folder + u"deep/b.txt"_s)), 0);
        QCOMPARE(readFile(root() + u'/' + share + folder + u"deep/b.txt"_s), QByteArray("hello"));
        QVERIFY(!QFile::exists(root() + u'/' + share + folder + u"deep/a.txt"_s));
        QCOMPARE(statusOf(c->rename(folder + u"deep/"_s, folder + u"made/"_s)), 412);
        QCOMPARE(statusOf(c->remove(folder)), 0);
        QVERIFY(!QFileInfo::exists(root() + u'/' + share + folder));
        QCOMPARE(statusOf(c->remove(folder)), 0);   // 404 counts as gone
        const auto read = [](MyWebdavClientPtr client, QString path) -> QCoro::Task<> { co_await client->read(path); };
        QCOMPARE(statusOf(read(c, folder + u"deep/b.txt"_s)), 404);
    }

    // Wrong credentials, refused and full folders, an unreachable server.
    void failures_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        const QString good = env("TESSELO_WEBDAV_PASSWORD");
        QTest::addRow("basic, wrong password") << "/basic" << "nope" << "ping" << 401;
        QTest::addRow("digest, wrong password") << "/digest" << "nope" << "ping" << 401;
        QTest::addRow("forbidden folder") << "/digest" << good << "list forbidden" << 403;
        QTest::addRow("missing folder") << "/basic" << good << "list missing" << 404;
        QTest::addRow("full share: 507 on PUT") << "/basic" << good << "write full" << 507;
        QTest::addRow("full share: 507 on a streamed PUT") << "/digest" << good << "stream full" << 507;
        QTest::addRow("nobody listening") << "closed" << good << "ping" << -1;
    }
    void failures()
    {
        QFETCH(QString, link);
        QFETCH(QString, password);
        QFETCH(QString, operation);
        QFETCH(int, status);
        auto c = client(link == u"closed"_s ? u"http://127.0.0.1:9/dav"_s : env("TESSELO_WEBDAV_HTTP") + link, {}, password);
        const auto list = [](MyWebdavClientPtr client, QString folder) -> QCoro::Task<> { co_await client->readDir(folder); };
        QCoro::Task<> task = operation == u"ping"_s            ? c->ping()
                             : operation == u"list forbidden"_s ? list(c, u"/forbidden/"_s)
                             : operation == u"list missing"_s   ? list(c, u"/missing/"_s)
                             : operation == u"write full"_s     ? c->write(u"/full/a.mp3"_s, QByteArray(1000, 'x'))
                                                                : c->write(u"/full/b.mp3"_s, std::shared_ptr<QIODevice>(openFile(env("TESSELO_WEBDAV_CERT"))));
        QCOMPARE(statusOf(std::move(task)), status);
    }

    // Names are decoded once from the listing and encoded per segment in requests.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"歌 曲.mp3", "100%", "a%2Fb.mp3", "[1].flac", "#1.mp3", "?x&y=z.mp3"})
            QTest::addRow("%s", name) << QString::fromUtf8(name);
    }
    void names()
    {
        QFETCH(QString, name);
        const QString folder = u"/我的 音乐 100%/"_s;
        writeFile(root() + u"/digest"_s + folder + name, name.toUtf8());
        auto c = client(env("TESSELO_WEBDAV_HTTP") + u"/digest"_s);
        const QList<MyWebdavEntry_c> entries = QCoro::waitFor(c->readDir(folder));
        QStringList names;
        for (const MyWebdavEntry_c &e : entries)
            names << e.name;
        QVERIFY2(names.contains(name), qPrintable(names.join(u" | "_s)));
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const MyWebdavEntry_c &e) { return e.name == name; });
        QCOMPARE(entry->path, folder + name);
        QCOMPARE(QCoro::waitFor(c->read(entry->path)), name.toUtf8());
        // The same name written by the client lands under that name.
        QCOMPARE(statusOf(c->write(u"/written/"_s + name, QByteArray("w"))), 0);
        QCOMPARE(readFile(root() + u"/digest/written/"_s + name), QByteArray("w"));
    }

    // Apache's nonces live 5 s here: a request after that is answered "stale" and sent once more.
    void staleNonce()
    {
        writeFile(root() + u"/digest/stale.txt"_s, "fresh");
        auto c = client(env("TESSELO_WEBDAV_HTTP") + u"/digest"_s);
        QCOMPARE(statusOf(c->ping()), 0);
        auto put = client(env("TESSELO_WEBDAV_HTTP") + u"/digest"_s);
        QCOMPARE(statusOf(put->ping()), 0);
        QTest::qWait(6500);
        QCOMPARE(QCoro::waitFor(c->read(u"/stale.txt"_s)), QByteArray("fresh"));

        // A PUT on a connection of its own hands the stale challenge back; answered, it goes through.
        QTemporaryDir tmp;
        const QByteArray bytes = pattern(1024 * 1024);
        writeFile(tmp.filePath(u"stale.bin"_s), bytes);
        const std::optional<MyNetOutcome_c> first = streamPut(put->urlOf(u"/stale.bin"_s), openFile(tmp.filePath(u"stale.bin"_s)), put->auth());
        QVERIFY(first && first->error);
        QCOMPARE(first->error->status(), 401);
        QVERIFY(put->auth()->answerChallenge(first->errorUrl, MyWebdavAuth_c::challengesOf(first->errorHeaders)));
        const std::optional<MyNetOutcome_c> second = streamPut(put->urlOf(u"/stale.bin"_s), openFile(tmp.filePath(u"stale.bin"_s)), put->auth());
        QVERIFY2(second && second->resp, second && second->error ? second->error->what() : "redirected");
        QVERIFY(readFile(root() + u"/digest/stale.bin"_s) == bytes);

        // The relay answers each of the engine's requests, and a stale nonce, on its own.
        const QString address = MyMediaRelay::instance().add({c->urlOf(u"/stale.txt"_s), c->auth(), {}});
        QCOMPARE(relayGet(address), (std::pair<int, QByteArray>{200, "fresh"}));
        QTest::qWait(6500);
        QCOMPARE(relayGet(address, "bytes=1-"), (std::pair<int, QByteArray>{206, "resh"}));
    }

    // The relay asks for a media as soon as it gives its address out, the way the engine asks
    // first, for the first MiB of it; the engine's first request takes that answer over (the
    // server sees no second GET for a file that fits) and gets every byte, the rest of a longer
    // file asked for on its own. A request that asks for something else is fetched on its own.
    void relayAsksEarly_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<bool>("streamTitle");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<int>("gets");   // the server's GETs of the file in all
        const qsizetype mib = 1024 * 1024;
        QTest::addRow("the engine's first request") << QByteArray("bytes=0-") << true << qsizetype(4096) << 1;
        QTest::addRow("exactly the early part") << QByteArray("bytes=0-") << true << mib << 1;
        QTest::addRow("a file longer than the early part") << QByteArray("bytes=0-") << true << 3 * mib + 5 << 2;
        QTest::addRow("a range from elsewhere") << QByteArray("bytes=100-") << true << qsizetype(4096) << 2;
        QTest::addRow("a range from elsewhere, a long file") << QByteArray("bytes=100-") << true << 3 * mib << 2;
        QTest::addRow("without the stream title") << QByteArray("bytes=0-") << false << qsizetype(4096) << 2;
    }
    void relayAsksEarly()
    {
        QFETCH(QByteArray, range);
        QFETCH(bool, streamTitle);
        QFETCH(qsizetype, size);
        QFETCH(int, gets);
        const QString name = u"early-%1.bin"_s.arg(QTest::currentDataTag() ? qHash(QByteArray(QTest::currentDataTag())) : 0);
        const QByteArray bytes = pattern(size);
        writeFile(root() + u"/digest/"_s + name, bytes);
        auto c = client(env("TESSELO_WEBDAV_HTTP") + u"/digest"_s);
        QCOMPARE(statusOf(c->ping()), 0);
        const auto getsSeen = [&] {
            return QString::fromUtf8(readFile(env("TESSELO_WEBDAV_ACCESS_LOG"))).count(u"GET /digest/"_s + name + u' ');
        };
        const QString address = MyMediaRelay::instance().add({c->urlOf(u'/' + name), c->auth(), {}});
        QTRY_COMPARE_WITH_TIMEOUT(getsSeen(), 1, 10000);   // before anything asked the relay
        const qsizetype from = range == "bytes=0-" ? 0 : 100;
        const auto [status, body] = relayGet(address, range, streamTitle);
        QCOMPARE(status, 206);
        QCOMPARE(body.size(), bytes.size() - from);
        QVERIFY(body == bytes.mid(from));
        QTRY_COMPARE_WITH_TIMEOUT(getsSeen(), gets, 10000);
        QTest::qWait(300);
        QCOMPARE(getsSeen(), gets);
    }

    // A file that changes between the early part and the rest: the engine's answer ends after
    // the part, never mixing two versions of the file.
    void relayRestOfAnotherVersion()
    {
        const qsizetype mib = 1024 * 1024;
        const QByteArray before = pattern(3 * mib);
        writeFile(root() + u"/digest/changing.bin"_s, before);
        auto c = client(env("TESSELO_WEBDAV_HTTP") + u"/digest"_s);
        QCOMPARE(statusOf(c->ping()), 0);
        const QString address = MyMediaRelay::instance().add({c->urlOf(u"/changing.bin"_s), c->auth(), {}});
        QTRY_VERIFY_WITH_TIMEOUT(readFile(env("TESSELO_WEBDAV_BYTES_LOG")).contains("GET /digest/changing.bin HTTP/1.1 206"), 10000);
        writeFile(root() + u"/digest/changing.bin"_s, QByteArray(3 * mib + 1, 'x'));
        const auto [status, body] = relayGet(address, "bytes=0-", true);
        QCOMPARE(status, 206);
        QCOMPARE(body.size(), mib);
        QVERIFY(body == before.left(mib));
    }

    // A certificate that fails verification is accepted only for its exact PEM text.
    void certificate_data()
    {
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<bool>("works");
        const QString exact = pem();
        QTest::addRow("the same PEM") << exact << true;
        QTest::addRow("without the final line break") << exact.trimmed() << true;
        QTest::addRow("changed line breaks") << QString(exact).replace(u"\n"_s, u"\r\n"_s) << false;
        QTest::addRow("one line") << QString(exact).remove(u'\n') << false;
        QTest::addRow("none") << QString() << false;
    }
    void certificate()
    {
        QFETCH(QString, trusted);
        QFETCH(bool, works);
        auto c = client(env("TESSELO_WEBDAV_HTTPS") + u"/basic"_s, trusted);
        QCOMPARE(statusOf(c->ping()), works ? 0 : -1);
        // The relay keeps the rule for the engine's requests.
        writeFile(root() + u"/open/cert.txt"_s, "tls");
        const QString address = MyMediaRelay::instance().add({QUrl(env("TESSELO_WEBDAV_HTTPS") + u"/open/cert.txt"_s), nullptr, trusted});
        QCOMPARE(relayGet(address).first, works ? 200 : 502);
    }

    // A PUT on a connection of its own: the first challenge settles the scheme and the answer
    // goes through; TLS keeps the certificate rule.
    void ownConnection_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<bool>("works");
        QTest::addRow("basic, scheme not settled yet") << env("TESSELO_WEBDAV_HTTP") + u"/basic/own-1.bin"_s << QString() << true;
        QTest::addRow("digest over tls, trusted certificate") << env("TESSELO_WEBDAV_HTTPS") + u"/digest/own-2.bin"_s << pem() << true;
        QTest::addRow("tls, certificate not trusted") << env("TESSELO_WEBDAV_HTTPS") + u"/basic/own-3.bin"_s << QString() << false;
        QTest::addRow("tls, another certificate trusted") << env("TESSELO_WEBDAV_HTTPS") + u"/basic/own-4.bin"_s
                                                            << QString(pem()).remove(u'\n') << false;
    }
    void ownConnection()
    {
        QFETCH(QString, address);
        QFETCH(QString, trusted);
        QFETCH(bool, works);
        QTemporaryDir tmp;
        const QByteArray bytes = pattern(2 * 1024 * 1024 + 3);
        writeFile(tmp.filePath(u"own.bin"_s), bytes);
        const QUrl url(address);
        auto auth = std::make_shared<MyWebdavAuth_c>(url.adjusted(QUrl::RemovePath), env("TESSELO_WEBDAV_USER"), env("TESSELO_WEBDAV_PASSWORD"));
        std::optional<MyNetOutcome_c> out = streamPut(url, openFile(tmp.filePath(u"own.bin"_s)), auth, trusted);
        QVERIFY(out);
        if (!works) {
            QVERIFY(out->error);
            QCOMPARE(out->error->kind(), MyNetErrorKind_e::Certificate);
            QVERIFY(!out->error->status());
            return;
        }
        QVERIFY(out->error);
        QCOMPARE(out->error->status(), 401);
        QVERIFY(auth->answerChallenge(out->errorUrl, MyWebdavAuth_c::challengesOf(out->errorHeaders)));
        out = streamPut(url, openFile(tmp.filePath(u"own.bin"_s)), auth, trusted);
        QVERIFY2(out && out->resp, out && out->error ? out->error->what() : "redirected");
        QCOMPARE(out->resp->statusCode, 201);
        QVERIFY(readFile(root() + url.path()) == bytes);
    }

    // A redirect to a second origin is followed without the credentials, by the client and by
    // the relay.
    void secondOriginSeesNoAuthorization_data()
    {
        QTest::addColumn<QString>("share");
        QTest::addRow("basic") << "/basic";
        QTest::addRow("digest") << "/digest";
    }
    void secondOriginSeesNoAuthorization()
    {
        QFETCH(QString, share);
        writeFile(root() + u"/pub/moved.txt"_s, "elsewhere");
        auto c = client(env("TESSELO_WEBDAV_HTTP") + share);
        QCOMPARE(statusOf(c->ping()), 0);   // settles the scheme: credentials go with every request now
        QCOMPARE(QCoro::waitFor(c->read(u"/redirect/moved.txt"_s)), QByteArray("elsewhere"));
        const QString address = MyMediaRelay::instance().add({c->urlOf(u"/redirect/moved.txt"_s), c->auth(), {}});
        QCOMPARE(relayGet(address), (std::pair<int, QByteArray>{200, "elsewhere"}));
        // A streamed PUT answered with the redirect goes on the general way, without them too.
        QTemporaryDir tmp;
        writeFile(tmp.filePath(u"up.bin"_s), pattern(100000));
        statusOf(c->write(u"/redirect/moved.txt.up"_s, std::shared_ptr<QIODevice>(openFile(tmp.filePath(u"up.bin"_s)))));
        QVERIFY(requestsElsewhereWithoutCredential("moved.txt") >= 3);
    }

    // A redirect to another origin that asks for Basic: the challenge is not the share's, so it
    // neither changes the share's settled Digest nor gets an answer. The next requests to the
    // share (the relay's GET of the next song, the ping, a PROPFIND) go on with Digest; the other
    // origin never sees a credential; and the reply refused there is let go without Qt's
    // complaint of a reply that fails twice.
    void challengeElsewhereKeepsTheScheme_data()
    {
        QTest::addColumn<bool>("relay");
        QTest::addRow("through the relay") << true;
        QTest::addRow("by the client") << false;
    }
    void challengeElsewhereKeepsTheScheme()
    {
        QFETCH(bool, relay);
        QTest::failOnWarning(QRegularExpression(u"Internal problem"_s));
        const QString tag = QString::number(qHash(QByteArray(QTest::currentDataTag())));
        writeFile(root() + u"/locked/song-"_s + tag, "locked");
        writeFile(root() + u"/digest/next-"_s + tag, "next");
        auto c = client(env("TESSELO_WEBDAV_HTTP") + u"/digest"_s);
        QCOMPARE(statusOf(c->ping()), 0);   // Digest settled
        const qsizetype shareFrom = readFile(env("TESSELO_WEBDAV_ACCESS_LOG")).size();
        const qsizetype elsewhereFrom = readFile(env("TESSELO_WEBDAV_ELSEWHERE_LOG")).size();

        if (relay) {
            const QString locked = MyMediaRelay::instance().add({c->urlOf(u"/redirect-locked/song-"_s + tag), c->auth(), {}});
            QCOMPARE(relayGet(locked).first, 401);
        } else {
            QCOMPARE(statusOf(c->read(u"/redirect-locked/song-"_s + tag)), 401);
        }

        const QString next = MyMediaRelay::instance().add({c->urlOf(u"/next-"_s + tag), c->auth(), {}});
        QCOMPARE(relayGet(next), (std::pair<int, QByteArray>{200, "next"}));
        QCOMPARE(statusOf(c->ping()), 0);
        QCOMPARE(QCoro::waitFor(c->readProps(u"/next-"_s + tag)).name, u"next-"_s + tag);
        const auto shareLog = [&] { return readFile(env("TESSELO_WEBDAV_ACCESS_LOG")).mid(shareFrom); };
        QTRY_VERIFY_WITH_TIMEOUT(shareLog().contains("PROPFIND /digest/next-"), 10000);
        QVERIFY(shareLog().contains("GET /digest/next-"));
        for (const QByteArray &line : shareLog().split('\n'))
            QVERIFY2(!line.contains("auth=[Basic"), line.constData());

        QVERIFY(requestsElsewhereWithoutCredential("/locked/song-", elsewhereFrom) >= 1);
        QCOMPARE(c->auth()->scheme(), MyWebdavAuth_c::Scheme::Digest);
    }

    // A PUT streams from the file with progress; cancelling ends it with nothing written.
    void streamedPutAndCancel()
    {
        QTemporaryDir tmp;
        const QString local = tmp.filePath(u"big.bin"_s);
        writeFile(local, QByteArray(24 * 1024 * 1024, 'z'));
        auto c = client(env("TESSELO_WEBDAV_HTTP") + u"/basic"_s);
        auto file = std::make_shared<QFile>(local);
        QVERIFY(file->open(QIODevice::ReadOnly));
        qint64 lastSent = 0;
        QCOMPARE(statusOf(c->write(u"/big/whole.bin"_s, file, u"application/octet-stream"_s,
                                   [&](qint64 sent, qint64) { lastSent = sent; })),
                 0);
        QCOMPARE(lastSent, file->size());
        QCOMPARE(QFileInfo(root() + u"/basic/big/whole.bin"_s).size(), file->size());

        auto cancel = std::make_shared<MyCancelToken_c>();
        auto again = std::make_shared<QFile>(local);
        QVERIFY(again->open(QIODevice::ReadOnly));
        bool cancelled = false;
        const int status = statusOf(c->write(u"/big/cut.bin"_s, again, {}, [&](qint64 sent, qint64 total) {
            if (!cancelled && sent > 0 && sent < total) {
                cancelled = true;
                QTimer::singleShot(0, cancel.get(), &MyCancelToken_c::cancel);
            }
        }, cancel));
        QVERIFY(cancelled);
        QCOMPARE(status, -1);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(root() + u"/basic/big/cut.bin"_s).size() < again->size(), 10000);
    }

    // A listing of megabytes, as Apache writes one for thousands of files, is read to the same
    // entries whatever its prefix, with a comment (read in one go) or without; broken anywhere,
    // it is an error, never a part of the folder.
    void largeMultistatus_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("insert");   // put after the middle response
        QTest::addColumn<bool>("reads");
        QTest::addRow("D: prefix") << QByteArray("D:") << QByteArray() << true;
        QTest::addRow("default namespace") << QByteArray() << QByteArray() << true;
        QTest::addRow("a comment") << QByteArray("D:") << QByteArray("<!-- </D:response> -->") << true;
        QTest::addRow("an element left open") << QByteArray("D:") << QByteArray("<D:response><D:href>/x") << false;
        QTest::addRow("stray end tag") << QByteArray("D:") << QByteArray("</D:propstat>") << false;
    }
    void largeMultistatus()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, insert);
        QFETCH(bool, reads);
        const int n = 6000;
        const QByteArray ns = prefix.isEmpty() ? QByteArray(" xmlns=\"DAV:\"") : " xmlns:" + prefix.chopped(1) + "=\"DAV:\"";
        const auto el = [&](const char *name) { return prefix + name; };
        QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + el("multistatus") + ns + ">\n";
        const auto response = [&](const QByteArray &href, bool dir, qint64 size) {
            QByteArray r = "<" + el("response") + "><" + el("href") + ">" + href + "</" + el("href") + "><" + el("propstat") + "><"
                           + el("prop") + "><" + el("resourcetype") + ">" + (dir ? "<" + el("collection") + "/>" : QByteArray())
                           + "</" + el("resourcetype") + "><" + el("getcontentlength") + ">" + QByteArray::number(size) + "</"
                           + el("getcontentlength") + "><" + el("getlastmodified") + ">Tue, 15 Dec 2026 10:00:00 GMT</"
                           + el("getlastmodified") + "></" + el("prop") + "><" + el("status") + ">HTTP/1.1 200 OK</" + el("status")
                           + "></" + el("propstat") + "></" + el("response") + ">\n";
            return r;
        };
        body += response("/share/%E6%AD%8C/", true, 0);
        for (int i = 0; i < n; ++i) {
            if (i == n / 2)
                body += insert;
            // "歌 &amp; %25 i.mp3": text escapes and percent escapes in every name.
            body += response("/share/%E6%AD%8C/%E6%AD%8C%20&amp;%20%2525%20" + QByteArray::number(i) + ".mp3", i % 7 == 0, i);
        }
        body += "</" + el("multistatus") + ">\n";
        QVERIFY(body.size() > 1024 * 1024);
        const QUrl folder(u"http://h/share/%E6%AD%8C/"_s);
        if (!reads) {
            QVERIFY_THROWS_EXCEPTION(MyException, myWebdavParseMultistatus(body, u"/歌/"_s, folder, true));
            return;
        }
        const QList<MyWebdavEntry_c> entries = myWebdavParseMultistatus(body, u"/歌/"_s, folder, true);
        QCOMPARE(entries.size(), n);
        for (int i = 0; i < n; ++i) {
            const MyWebdavEntry_c &e = entries[i];
            const QString name = u"歌 & %25 %1.mp3"_s.arg(i);
            if (e.name != name || e.isDir != (i % 7 == 0) || e.size != (e.isDir ? 0 : i) || !e.modified)
                QFAIL(qPrintable(u"entry %1: %2, dir %3, size %4"_s.arg(i).arg(e.name).arg(e.isDir).arg(e.size)));
        }
    }

    // A body that is not a multistatus document is an error, not a crash or an empty folder.
    void brokenMultistatus_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("html") << QByteArray("<html><body>hi</body></html>");
        QTest::addRow("cut") << QByteArray("<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/a");
        QTest::addRow("empty") << QByteArray();
    }
    void brokenMultistatus()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(MyException, myWebdavParseMultistatus(body, u"/"_s, QUrl(u"http://h/"_s), true));
    }
};

QTEST_GUILESS_MAIN(TestWebdav)
#include "tst_webdav.moc"
