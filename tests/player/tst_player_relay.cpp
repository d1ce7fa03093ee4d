// The player and the media relay against a real Apache share (tests/support/with-webdav.sh):
// the answer the relay asks for ahead of the engine reads one buffer of the file at the most and
// is dropped when the player gives the song up (its server did not answer, another song came).
// With libmpv and a PulseAudio null sink (with-pulse.sh): a song redirected to another origin
// that asks for Basic fails without the share leaving Digest, the next song of the share is heard
// whole (its first part from that early answer, the rest asked for on its own), and the log files
// hold neither the relay's secret address nor Qt's complaint of a reply that failed twice.
#include "MediaFixtures.h"
#include "MyAudioPlayer.h"
#include "MyFakeAudioEngine.h"
#include "MyLogger.h"
#include "MySoundRecorder.h"
#include "MyWebdavClient_c.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString env(const char *name) { return qEnvironmentVariable(name); }
QString root() { return env("TESSELO_WEBDAV_ROOT"); }

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a server log about a file, from the offset `from` on.
QList<QByteArray> linesAbout(const char *log, const QString &name, qsizetype from = 0)
{
    QList<QByteArray> out;
    for (const QByteArray &line : readFile(env(log)).mid(from).split('\n'))
        if (line.contains(name.toUtf8() + ' '))
            out << line;
    return out;
}

// What the share sent for one request (its byte log: "<request line> <status> sent=<n> range=[…]").
qint64 sentOf(const QByteArray &line)
{
    static const QRegularExpression sent(u" sent=(\\d+)"_s);
    return sent.match(QString::fromLatin1(line)).captured(1).toLongLong();
}

SongAudioSrc_c webdavSong(const QString &path)
{
    WebdavSrc_c inner(u"5"_s);
    inner.info.type = MySrcType_e::MyId;
    inner.info.path = path;
    SongAudioSrc_c source(inner.toString());
    source.info.type = MySrcType_e::Webdav;
    return source;
}

// The program's client of the Digest share, its scheme settled by a ping.
MyWebdavClientPtr digestClient()
{
    MyWebdavClient_c::Config config;
    config.link = env("TESSELO_WEBDAV_HTTP") + u"/digest"_s;
    config.user = env("TESSELO_WEBDAV_USER");
    config.password = env("TESSELO_WEBDAV_PASSWORD");
    auto client = std::make_shared<MyWebdavClient_c>(config);
    QCoro::waitFor(client->ping());
    return client;
}

// A request of a relay address as the engine's first one; only its head is read.
void askAsTheEngineFirst(const QString &address)
{
    const QUrl url(address);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    QVERIFY(socket.waitForConnected(10000));
    socket.write("GET " + url.path(QUrl::FullyEncoded).toLatin1()
                 + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-\r\nIcy-MetaData: 1\r\n\r\n");
    QByteArray head;
    while (!head.contains("\r\n\r\n") && socket.waitForReadyRead(30000))
        head += socket.readAll();
    QVERIFY2(head.startsWith("HTTP/1.1 206"), head.constData());
    socket.abort();
}

// The player with a look at the relay address it gave the engine (or would have).
class RelayPlayer : public MyAudioPlayer_c {
public:
    using MyAudioPlayer_c::MyAudioPlayer_c;
    const QString &relayAddress() const { return m_relayAddress; }
};

} // namespace

class TestPlayerRelay : public QObject {
    Q_OBJECT

    std::unique_ptr<RelayPlayer> player;
    int completes = 0, errors = 0;

    // engine: none for libmpv.
    void makePlayer(std::unique_ptr<MyAudioEngine_i> engine, MyWebdavClientPtr client, std::function<QCoro::Task<bool>()> ping)
    {
        player = engine ? std::make_unique<RelayPlayer>(std::move(engine)) : std::make_unique<RelayPlayer>();
        completes = errors = 0;
        player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
        player->onPlayerComplete = [this] { ++completes; };
        player->onPlayError = [this] { ++errors; };
        player->env.webdavClient = [client, ping](WebdavSrc_c) -> QCoro::Task<std::optional<MyPlayerWebdavClient_c>> {
            MyPlayerWebdavClient_c c;
            c.baseUrl = client->baseUrl();
            c.auth = client->auth();
            c.ping = ping;
            co_return c;
        };
    }
    bool open(const SongAudioSrc_c &source)
    {
        return QCoro::waitFor(player->resetSource(u"song"_s, {source}));
    }

private slots:
    void initTestCase()
    {
        if (env("TESSELO_WEBDAV_HTTP").isEmpty())
            QSKIP("needs with-webdav.sh (apache2)");
        MyLogger::initDo();   // the log files of the temporary documents folder
    }
    void cleanupTestCase() { MyLogger::closeFiles(); }
    void cleanup() { player.reset(); }

    // The relay asks for the song's first buffer as soon as it gives its address out; the share
    // sends no more than that while nobody plays it. When the player gives the song up the answer
    // is dropped: the engine's first request of that address is then fetched anew.
    void earlyAnswerDropped_data()
    {
        QTest::addColumn<bool>("pingFails");
        QTest::addRow("the server did not answer its ping") << true;
        QTest::addRow("another song came") << false;
    }
    void earlyAnswerDropped()
    {
        QFETCH(bool, pingFails);
        const QString name = u"big-%1.bin"_s.arg(pingFails ? 1 : 2);
        {
            QFile big(root() + u"/digest/"_s + name);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(32 * 1024 * 1024));
        }
        // The ping fails once the early answer has ended on the share (its line is written).
        auto ping = [pingFails, name]() -> QCoro::Task<bool> {
            for (int i = 0; pingFails && i < 600 && linesAbout("TESSELO_WEBDAV_BYTES_LOG", name).isEmpty(); ++i)
                co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            co_return !pingFails;
        };
        makePlayer(std::make_unique<MyFakeAudioEngine>(), digestClient(), ping);
        QCOMPARE(open(webdavSong(u'/' + name)), !pingFails);
        const QString address = player->relayAddress();
        QTRY_VERIFY_WITH_TIMEOUT(!linesAbout("TESSELO_WEBDAV_BYTES_LOG", name).isEmpty(), 60000);
        if (!pingFails) {
            const QString other = env("TESSELO_TEST_ROOT") + u"/other.mp3"_s;
            QFile(other).open(QIODevice::WriteOnly);
            SongAudioSrc_c local(other);
            local.info.type = MySrcType_e::Local;
            QVERIFY(open(local));
        }
        const QList<QByteArray> early = linesAbout("TESSELO_WEBDAV_BYTES_LOG", name);
        QCOMPARE(early.size(), 1);
        QVERIFY2(sentOf(early.first()) <= 1024 * 1024 + 16 * 1024, early.first().constData());

        QVERIFY(address.startsWith(u"http://127.0.0.1:"_s));
        askAsTheEngineFirst(address);
        QTRY_VERIFY_WITH_TIMEOUT(linesAbout("TESSELO_WEBDAV_BYTES_LOG", name).size() == 2, 30000);
        const QByteArray anew = linesAbout("TESSELO_WEBDAV_BYTES_LOG", name).last();
        QVERIFY2(anew.endsWith("range=[bytes=0-]"), anew.constData());
    }

    // A share on Digest redirects a song to another origin that asks for Basic: that song fails,
    // the share keeps Digest for every later request, the other origin sees no credential, and
    // the next song of the share plays whole through the relay (longer than the relay's early
    // part: its rest is asked for on its own).
    void redirectToBasicElsewhere()
    {
        if (env("TESSELO_PULSE_MONITOR").isEmpty())
            QSKIP("needs tests/support/with-pulse.sh");
        const QString fx = makeMediaFixtures();
        QVERIFY(!fx.isEmpty());
        QVERIFY(QFile::copy(fx + u"/song.wav"_s, root() + u"/locked/first.wav"_s));
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                   u"sine=frequency=440:sample_rate=44100:duration=7"_s, u"-ac"_s, u"2"_s,
                                   root() + u"/digest/next.wav"_s});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        QVERIFY(QFileInfo(root() + u"/digest/next.wav"_s).size() > 1024 * 1024);

        auto client = digestClient();
        QCOMPARE(client->auth()->scheme(), MyWebdavAuth_c::Scheme::Digest);
        const qsizetype shareFrom = readFile(env("TESSELO_WEBDAV_ACCESS_LOG")).size();
        const qsizetype elsewhereFrom = readFile(env("TESSELO_WEBDAV_ELSEWHERE_LOG")).size();
        const qsizetype infoFrom = readFile(MyLogger::infoLogFile()).size();
        const qsizetype errorFrom = readFile(MyLogger::errLogFile()).size();
        auto ping = [client]() -> QCoro::Task<bool> {
            try {
                co_await client->ping();
            } catch (...) {
                co_return false;
            }
            co_return true;
        };
        makePlayer(nullptr, client, ping);

        if (open(webdavSong(u"/redirect-locked/first.wav"_s)))
            player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(errors, 1, 20000);

        MySoundRecorder rec(env("TESSELO_TEST_ROOT") + u"/rec.raw"_s);
        QTest::qWait(200);
        QVERIFY(open(webdavSong(u"/next.wav"_s)));
        player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(completes, 1, 30000);
        QTest::qWait(300);
        const MyHeard heard = rec.stop();
        QCOMPARE(errors, 1);
        QVERIFY2(qAbs(player->durationMs() - 7000) < 100, qPrintable(QString::number(player->durationMs())));
        QVERIFY2(qAbs(heard.frequency - 440) < 440 * 0.03, qPrintable(QString::number(heard.frequency)));
        QVERIFY2(qAbs(heard.seconds - 7) < 0.5, qPrintable(QString::number(heard.seconds)));

        // The share: Digest only. The other origin: never a credential.
        QVERIFY(!linesAbout("TESSELO_WEBDAV_ACCESS_LOG", u"/digest/next.wav"_s, shareFrom).isEmpty());
        for (const QByteArray &line : readFile(env("TESSELO_WEBDAV_ACCESS_LOG")).mid(shareFrom).split('\n'))
            QVERIFY2(!line.contains("auth=[Basic"), line.constData());
        const QList<QByteArray> elsewhere = linesAbout("TESSELO_WEBDAV_ELSEWHERE_LOG", u"/locked/first.wav"_s, elsewhereFrom);
        QVERIFY(!elsewhere.isEmpty());
        for (const QByteArray &line : elsewhere)
            QVERIFY2(line.endsWith("auth=[-]"), line.constData());
        QCOMPARE(client->auth()->scheme(), MyWebdavAuth_c::Scheme::Digest);

        // The logs name the failed song's relay address with its token masked, and hold no Qt
        // complaint about the refused answer.
        const QString logs = QString::fromUtf8(readFile(MyLogger::infoLogFile()).mid(infoFrom)
                                               + readFile(MyLogger::errLogFile()).mid(errorFrom));
        const QRegularExpression token(u"127\\.0\\.0\\.1:\\d+/[0-9a-f]{32}"_s);
        QVERIFY2(!logs.contains(token), qPrintable(token.match(logs).captured()));
        QVERIFY2(logs.contains(u"/***/first.wav"_s), qPrintable(logs.right(3000)));
        QVERIFY2(!logs.contains(u"Internal problem"_s), qPrintable(logs.right(3000)));
    }
};

QTEST_GUILESS_MAIN(TestPlayerRelay)
#include "tst_player_relay.moc"
