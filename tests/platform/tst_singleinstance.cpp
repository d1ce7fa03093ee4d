/*
 * Tests how a later start hands its arguments to the running instance over a local socket, nearly
 * all of it inside one process. Messages go out either through start() on another MySingleInstance
 * or as raw bytes through exchange(), which returns the answer: "A" for a message taken, "R" and a
 * reason for one refused. What was taken comes out of the running instance as argumentsReceived,
 * which a QSignalSpy records. Because both sides share this thread's event loop, the spies are set
 * up before anything is sent.
 */
#include "MyLogger.h"
#include "MySingleInstance.h"
#include "SilentInstance.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A message is a length of four bytes, highest byte first, then the body; the length doesn't count
// itself. The body ["a"] has 5 bytes, so its frame starts 00 00 00 05. Built by hand here so that
// tests can send bodies that are no proper message.
QByteArray frameOf(const QByteArray &body)
{
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

// Sends raw bytes to the running instance and returns its whole answer (it closes after answering).
QByteArray exchange(const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(MySingleInstance::serverPath());
    // This text starts with neither "A" nor "R", so a failed connection fails the caller's check
    // and shows why.
    if (!socket.waitForConnected(2000))
        return "not connected";
    socket.write(bytes);
    QByteArray answer;
    QSignalSpy closed(&socket, &QLocalSocket::disconnected);
    // Runs the event loop until the other side closes, or until 5 s pass without that. The state
    // is checked first because a socket that has already closed sends no second signal.
    while (socket.state() == QLocalSocket::ConnectedState && closed.wait(5000)) {
    }
    // Bytes received before the close can still be read after it, so one read at the end gets the
    // whole answer.
    answer += socket.readAll();
    return answer;
}

// Leaves a socket file at the server's path that nobody serves (as an instance killed by
// SIGKILL does).
bool leaveStaleSocket()
{
    // bind() creates the file and fails if one is already there, so callers first make sure that
    // the path is free. As listen() is never called, later connections to it are refused.
    const QByteArray path = QFile::encodeName(MySingleInstance::serverPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Cuts a path that is too long for the field and always ends it with a zero byte.
    qstrncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
    ::close(fd);   // the file stays, nobody listens
    return bound;
}

// Log entries of one logger, collected while the object lives.
class LogCapture {
public:
    explicit LogCapture(QString loggerName)
    {
        // The listener holds a pointer to this object, so the object has to stay where it is. A
        // copy would not be registered, yet its destructor would remove the first one's listener.
        m_id = MyLogger::addListener([this, loggerName](MyLogLevel, const QString &name, const QString &message,
                                                        qint64, qint64) {
            if (name == loggerName)
                m_messages << message;
        });
    }
    ~LogCapture() { MyLogger::removeListener(m_id); }
    const QStringList &messages() const { return m_messages; }

private:
    int m_id;
    QStringList m_messages;
};

} // namespace

// m_primary serves the socket from initTestCase until closingRemovesTheSocket deletes it. A test
// that uses it belongs above that slot; one that needs the path free, or starts a primary of its
// own, belongs below.
class TestSingleInstance : public QObject {
    Q_OBJECT

    MySingleInstance *m_primary = nullptr;

private slots:
    void initTestCase()
    {
        // Checked before anything listens: with a path outside the test's own runtime folder, the
        // tests could reach an instance that the user has running.
        QVERIFY(MySingleInstance::serverPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + '/'));
        m_primary = new MySingleInstance(this);
        const auto result = QCoro::waitFor(m_primary->start({QStringLiteral("first")}));
        QCOMPARE(int(result.outcome), int(MySingleInstance::Outcome::Primary));
        QVERIFY(m_primary->isListening());
    }

    void socketIsForTheUserOnly()
    {
        const QFile::Permissions perms = QFile::permissions(MySingleInstance::serverPath());
        QVERIFY(perms & QFile::WriteOwner);
        // The mask keeps the four read and write bits of group and others; none of them may be
        // set. On Linux, connecting to a socket file takes write permission, which is why the
        // owner must have it.
        QCOMPARE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    void secondStartHandsOver_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addRow("no arguments") << QStringList();
        QTest::addRow("paths with spaces and Chinese")
            << QStringList{QStringLiteral("/音乐/周杰伦 - 晴天.mp3"), QStringLiteral("/tmp/a b/c \"d\".flac")};
        // The empty text in the middle must arrive as an item of its own, and the order must stay.
        // start() passes options on without acting on them.
        QTest::addRow("options in order") << QStringList{QStringLiteral("--x"), QStringLiteral(""), QStringLiteral("y")};
    }
    void secondStartHandsOver()
    {
        QFETCH(QStringList, args);
        QSignalSpy received(m_primary, &MySingleInstance::argumentsReceived);
        MySingleInstance second;
        const auto result = QCoro::waitFor(second.start(args));
        QCOMPARE(int(result.outcome), int(MySingleInstance::Outcome::HandedOver));
        // A start that has handed over must not serve the socket as well.
        QVERIFY(!second.isListening());
        // The signal may have come while start() was awaited. wait() sees only new signals, so it
        // is called only when the count isn't 1 yet.
        QVERIFY(received.count() == 1 || received.wait(2000));
        QCOMPARE(received.constFirst().constFirst().toStringList(), args);
    }

    // The running instance works in another folder: relative file names travel as absolute paths.
    void relativeFilesBecomeAbsolute()
    {
        const QString folder = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/songs");
        QVERIFY(QDir().mkpath(folder));
        QFile song(folder + QStringLiteral("/晴天.mp3"));
        QVERIFY(song.open(QIODevice::WriteOnly));
        song.close();
        const QString before = QDir::currentPath();
        // The current folder belongs to the whole process, so both instances share it here. The
        // name has to be made absolute before it is sent, since the test compares what arrives.
        QVERIFY(QDir::setCurrent(folder));
        QSignalSpy received(m_primary, &MySingleInstance::argumentsReceived);
        MySingleInstance second;
        const auto result = QCoro::waitFor(second.start({QStringLiteral("晴天.mp3"), QStringLiteral("missing.mp3"),
                                                         QStringLiteral("--flag")}));
        // Put back before the checks: a failed QCOMPARE leaves the function, and the later tests
        // would then run in the song folder.
        QDir::setCurrent(before);
        QCOMPARE(int(result.outcome), int(MySingleInstance::Outcome::HandedOver));
        QVERIFY(received.count() == 1 || received.wait(2000));
        // Only the name of an existing file is changed. "missing.mp3" and "--flag" match no file
        // in the folder and travel as they are.
        QCOMPARE(received.constFirst().constFirst().toStringList(),
                 (QStringList{QFileInfo(song).absoluteFilePath(), "missing.mp3", "--flag"}));
    }

    // The largest message is taken; one more byte is dropped.
    void messageSizeLimit()
    {
        QSignalSpy received(m_primary, &MySingleInstance::argumentsReceived);
        // The brackets and quotes around one text take 4 bytes, so maxMessageBytes - 4 letters
        // make a body of exactly the limit. Each "a" is one byte and needs no escape.
        const QString fits(int(MySingleInstance::maxMessageBytes) - 4, QLatin1Char('a'));   // ["…"]
        // The 4 added here are the length field, which the limit doesn't include.
        QCOMPARE(MySingleInstance::encodeMessage({fits}).size(), 4 + MySingleInstance::maxMessageBytes);
        QCOMPARE(exchange(MySingleInstance::encodeMessage({fits})), QByteArray("A"));
        QVERIFY(received.count() == 1 || received.wait(2000));

        MySingleInstance second;
        // One letter more gives a body of maxMessageBytes + 1. The start must fail with the
        // reason, and the count below must stay at the 1 of the message that fitted.
        const auto result = QCoro::waitFor(second.start({fits + QLatin1Char('a')}));
        QCOMPARE(int(result.outcome), int(MySingleInstance::Outcome::Failed));
        QVERIFY2(result.reason.contains(QLatin1String("more than the limit")), qPrintable(result.reason));
        QCOMPARE(received.count(), 1);
    }

    void badMessagesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QByteArray overLimit(4, '\0');
        qToBigEndian<quint32>(quint32(MySingleInstance::maxMessageBytes + 1), overLimit.data());
        // Announces one byte over the limit but sends only 1000, so the refusal has to come from
        // the length and not from a body read to its end.
        QTest::addRow("over the limit") << overLimit + QByteArray(1000, 'x') << "more than the limit";
        // Four ff bytes are 4,294,967,295 unsigned but -1 if read as a signed 32-bit number, which
        // would slip under a plain upper limit.
        QTest::addRow("a length of 4 GiB, no body") << QByteArray("\xff\xff\xff\xff", 4) << "more than the limit";
        // The bytes ff and fe occur nowhere in valid UTF-8.
        QTest::addRow("not UTF-8") << frameOf("[\"\xff\xfe\"]") << "not UTF-8";
        QTest::addRow("a JSON object") << frameOf(R"({"a":["b"]})") << "not a JSON array";
        // Valid JSON, but the outermost value must be an array, even for a single path.
        QTest::addRow("a JSON text") << frameOf(R"("/a.mp3")") << "not a JSON array";
        QTest::addRow("not JSON") << frameOf("[/a.mp3") << "not a JSON array";
        QTest::addRow("empty") << frameOf("") << "not a JSON array";
        // The length says 5 bytes, but 7 follow. The surplus makes the whole message invalid; its
        // good first part is not used.
        QTest::addRow("bytes after the message") << frameOf(R"(["a"])") + "zz" << "more bytes follow";
    }
    void badMessagesAreDropped()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QSignalSpy received(m_primary, &MySingleInstance::argumentsReceived);
        LogCapture log(QStringLiteral("MySingleInstance"));
        const QByteArray answer = exchange(bytes);
        QVERIFY2(answer.startsWith('R') && answer.contains(reason.toUtf8()), answer.constData());
        // The same reason goes to the sender and to the running instance's log.
        QVERIFY(log.messages().join(' ').contains(reason));
        // The running instance goes on taking good messages.
        QCOMPARE(exchange(MySingleInstance::encodeMessage({QStringLiteral("ok")})), QByteArray("A"));
        QVERIFY(received.count() == 1 || received.wait(2000));
        // Exactly one signal, and it carries "ok": the bad message before it delivered nothing.
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.constFirst().constFirst().toStringList(), QStringList{QStringLiteral("ok")});
    }

    // A file manager's "select all": thousands of paths, far over 16 KiB, arrive whole.
    void thousandsOfPaths()
    {
        QStringList paths;
        for (int i = 0; i < 2000; ++i)
            paths << QStringLiteral("/home/user/音乐/专辑 %1/%2 - 一首很长的歌名.flac").arg(i / 12).arg(i);
        // Checks the test data itself: paths that fit into 16 KiB would show nothing about large
        // messages.
        QVERIFY(MySingleInstance::encodeMessage(paths).size() > 16 * 1024);
        QSignalSpy received(m_primary, &MySingleInstance::argumentsReceived);
        MySingleInstance second;
        const auto result = QCoro::waitFor(second.start(paths));
        QCOMPARE(int(result.outcome), int(MySingleInstance::Outcome::HandedOver));
        QVERIFY(received.count() == 1 || received.wait(5000));
        QCOMPARE(received.constFirst().constFirst().toStringList(), paths);
    }

    // The running instance answers on a thread of its own: a second start is acknowledged while
    // the window's thread is busy (here: asleep), and its arguments follow once that thread runs.
    void answeredWhileTheMainThreadIsBusy()
    {
        QSignalSpy received(m_primary, &MySingleInstance::argumentsReceived);
        // Both flags are shared between the two threads, hence atomic. answer is a plain
        // QByteArray, read here only after join().
        std::atomic<bool> mainAwake{false};
        std::atomic<bool> answeredWhileAsleep{false};
        QByteArray answer;
        std::thread sender([&] {
            QLocalSocket socket;
            socket.connectToServer(MySingleInstance::serverPath());
            if (!socket.waitForConnected(5000))
                return;
            socket.write(MySingleInstance::encodeMessage({QStringLiteral("/busy.mp3")}));
            // The sender thread runs no event loop, so these blocking waits do the writing and
            // reading.
            socket.waitForBytesWritten(5000);
            if (socket.waitForReadyRead(10000)) {
                answer = socket.readAll();
                // Read after the answer has arrived: mainAwake still false means that the answer
                // came during the sleep below.
                answeredWhileAsleep = !mainAwake;
            }
        });
        // Unlike QTest::qWait(), this runs no event loop, so nothing on this thread can answer the
        // sender for 1.5 s.
        QThread::msleep(1500);
        mainAwake = true;
        sender.join();
        // If the sender couldn't connect or got nothing within its time, answer is still empty and
        // this check fails.
        QCOMPARE(answer.left(1), QByteArray("A"));
        QVERIFY(answeredWhileAsleep);
        QVERIFY(received.count() == 1 || received.wait(2000));
        QCOMPARE(received.constFirst().constFirst().toStringList(), QStringList{QStringLiteral("/busy.mp3")});
    }

    // decodeMessage() takes the body without its length field and needs no running instance. Texts
    // stay as they are; other items become compact JSON text, so the number 1 gives "1" and the
    // inner array gives ["b"].
    void nonTextItemsBecomeTheirJson()
    {
        QString why;
        const auto args = MySingleInstance::decodeMessage(R"(["a",1,2.5,null,["b"]])", &why);
        QVERIFY(args);
        QCOMPARE(*args, (QStringList{"a", "1", "2.5", "null", "[\"b\"]"}));
    }

    // A sender that connects and stalls never holds up others and is dropped after a while.
    void stalledSenderDoesNotBlock()
    {
        QLocalSocket stalled;
        stalled.connectToServer(MySingleInstance::serverPath());
        QVERIFY(stalled.waitForConnected(2000));
        // Two of the four length bytes: the running instance can't even tell how long the message
        // will be and has to keep waiting.
        stalled.write(QByteArray("\0\0", 2));
        stalled.flush();

        QSignalSpy received(m_primary, &MySingleInstance::argumentsReceived);
        MySingleInstance second;
        const auto result = QCoro::waitFor(second.start({QStringLiteral("meanwhile")}));
        // Another start gets through while the stalled connection is still open.
        QCOMPARE(int(result.outcome), int(MySingleInstance::Outcome::HandedOver));

        QSignalSpy dropped(&stalled, &QLocalSocket::disconnected);
        // The time for incomplete messages plus 3 s of slack; wait() returns as soon as the
        // connection is dropped.
        QVERIFY(dropped.wait(int(MySingleInstance::incompleteTimeout.count()) + 3000));
        // The stalled sender gets a refusal before the close, not just a lost connection.
        QCOMPARE(stalled.readAll().left(1), QByteArray("R"));
    }

    void closingRemovesTheSocket()
    {
        // Deleting a QObject takes it out of its parent's children, so the test object won't
        // delete it again.
        delete m_primary;
        m_primary = nullptr;
        QVERIFY(!QFile::exists(MySingleInstance::serverPath()));
    }

    // A running instance that takes the message but never answers: the second start tries again
    // until its time is up, then fails with the reason.
    void silentInstanceFailsAfterRetries()
    {
        SilentInstance silent;
        QVERIFY(silent.listening());
        MySingleInstance second;
        // The limit of 1.5 s has to leave time for at least two attempts, which the connection
        // count below checks.
        const auto result = QCoro::waitFor(second.start({QStringLiteral("x")}, std::chrono::milliseconds(1500)));
        QCOMPARE(int(result.outcome), int(MySingleInstance::Outcome::Failed));
        QVERIFY2(result.reason.contains(QLatin1String("no answer")), qPrintable(result.reason));
        QVERIFY2(silent.connections() >= 2, "the hand-over was not tried again");
        QVERIFY(!second.isListening());
    }

    // A socket file that nobody serves (an instance killed by SIGKILL leaves one) is replaced.
    void staleSocketIsRemoved()
    {
        // The result is not checked, as there may be no file to remove. leaveStaleSocket() needs
        // the path free.
        QFile::remove(MySingleInstance::serverPath());
        QVERIFY(leaveStaleSocket());
        QVERIFY(QFile::exists(MySingleInstance::serverPath()));

        MySingleInstance next;
        const auto result = QCoro::waitFor(next.start({}));
        QCOMPARE(int(result.outcome), int(MySingleInstance::Outcome::Primary));
        QVERIFY(next.isListening());
        // A second start that hands over shows that the new socket is really served, not just that
        // a file is there.
        MySingleInstance later;
        QCOMPARE(int(QCoro::waitFor(later.start({QStringLiteral("y")})).outcome), int(MySingleInstance::Outcome::HandedOver));
    }

    // Claimed before the toolkit starts (where nothing may play unless this process will be the
    // primary): claimed only with no socket or one nobody serves, never beside a running
    // instance or another start that holds the lock. A claim holds the lock until start()
    // listens, which then makes the claimant the primary; no claim leaves everything to start().
    void earlyClaim_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("claimed");
        QTest::addRow("no instance") << QStringLiteral("none") << true;
        QTest::addRow("a socket nobody serves") << QStringLiteral("stale") << true;
        QTest::addRow("a running instance") << QStringLiteral("running") << false;
        QTest::addRow("another start holds the lock") << QStringLiteral("locked") << false;
    }
    void earlyClaim()
    {
        QFETCH(QString, situation);
        QFETCH(bool, claimed);
        const QString path = MySingleInstance::serverPath();
        // Each row needs a free path, so each row must clean up after itself; the resets at the
        // end do that.
        QVERIFY(!QFile::exists(path));
        std::unique_ptr<MySingleInstance> running;
        // Making the object locks nothing yet; only the "locked" row calls tryLock(). A start
        // takes the same file, next to the socket, while it decides whether it is the primary.
        QLockFile otherStart(path + QStringLiteral(".lock"));
        if (situation == QLatin1String("stale")) {
            QVERIFY(leaveStaleSocket());
        } else if (situation == QLatin1String("running")) {
            running = std::make_unique<MySingleInstance>();
            QCOMPARE(int(QCoro::waitFor(running->start({})).outcome), int(MySingleInstance::Outcome::Primary));
        } else if (situation == QLatin1String("locked")) {
            QVERIFY(otherStart.tryLock(0));
        }
        // A spy needs its object when it is made, and only the "running" row has one, hence the
        // optionals.
        std::optional<QSignalSpy> runningGot, runningRefused;
        if (running) {
            runningGot.emplace(running.get(), &MySingleInstance::argumentsReceived);
            runningRefused.emplace(running.get(), &MySingleInstance::handOverRefused);
        }

        QCOMPARE(MySingleInstance::claimEarly({QStringLiteral("/claimed.mp3")}), claimed);
        // Does nothing unless this object holds the lock. In the "locked" row it ends the other
        // start's hold, so the start() calls below can go ahead.
        otherStart.unlock();
        // A claim holds the lock: no other start can decide until the claimant listens.
        QLockFile probe(path + QStringLiteral(".lock"));
        // The lock is free exactly when nothing was claimed; in the "locked" row that is so only
        // because of the unlock above.
        QCOMPARE(probe.tryLock(0), !claimed);
        // Gives back what the probe may have taken, or the claimant's start() would find the lock
        // held. If the probe got nothing, this changes nothing.
        probe.unlock();

        auto claimant = std::make_unique<MySingleInstance>();
        QSignalSpy claimantGot(claimant.get(), &MySingleInstance::argumentsReceived);
        // With a claim, start() goes on from it and becomes the primary. In the "locked" row there
        // was no claim, but the lock is free by now and nobody serves the socket, so the result is
        // the same.
        const auto mine = QCoro::waitFor(claimant->start({QStringLiteral("/claimed.mp3")}));
        MySingleInstance rival;
        const auto theirs = QCoro::waitFor(rival.start({QStringLiteral("/rival.mp3")}));
        // True in each row: the rival finds either the running instance or the claimant listening.
        QCOMPARE(int(theirs.outcome), int(MySingleInstance::Outcome::HandedOver));
        if (running) {
            QCOMPARE(int(mine.outcome), int(MySingleInstance::Outcome::HandedOver));
            // One delivery from the claimant and one from the rival; a third would mean that
            // claimEarly() had handed over as well.
            QTRY_COMPARE(runningGot->count(), 2);
            // The claim's look at it delivered nothing, and is not taken for a stalled sender.
            QVERIFY(!runningRefused->wait(int(MySingleInstance::incompleteTimeout.count()) + 1000));
        } else {
            QCOMPARE(int(mine.outcome), int(MySingleInstance::Outcome::Primary));
            QVERIFY(claimant->isListening());
            QVERIFY(claimantGot.count() == 1 || claimantGot.wait(2000));
            QCOMPARE(claimantGot.constFirst().constFirst().toStringList(), QStringList{QStringLiteral("/rival.mp3")});
        }
        // Both are destroyed before the row ends so that the socket file is gone when the next row
        // checks the path.
        claimant.reset();
        running.reset();
    }
};

// No window is needed, but QCoro::waitFor() and the spies need the event loop of a
// QCoreApplication.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
