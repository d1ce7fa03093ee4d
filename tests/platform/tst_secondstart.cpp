// The program started twice, as two real processes: the second hands its arguments to the first.
#include "MyDataBase_c.h"
#include "MyLogger.h"
#include "MySingleInstance.h"
#include "RunProcess.h"
#include "SilentInstance.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Evaluated on each call; initTestCase checks that the file exists before any test starts it.
QString program() { return qEnvironmentVariable("TESSELO_BUILD_DIR") + QStringLiteral("/bin/tesselo"); }

// Headless, without an X11 display or a session bus: the program must still start.
QProcessEnvironment headless()
{
    // Everything not changed below is inherited, XDG_RUNTIME_DIR among it, so the started program
    // and this test look for the socket in the same place.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// The entries of the running program's info log: (prefix, message parts).
QList<MyLogItem> infoLog()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
               QStringLiteral("//lorimel//log/info.log"));
    // A file that can't be opened yet gives an empty list, not an error, so callers can poll while
    // the program is still starting. The whole file is read anew on each call.
    QList<MyLogItem> items;
    if (!file.open(QIODevice::ReadOnly))
        return items;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &entry : text.split(QString::fromLatin1(MyLogger::separator))) {
        const MyLogRecord record = MyLogRecord::fromJsonStr(entry.trimmed());
        if (record.levelValue != -777)
            items << record.content;
    }
    return items;
}

// Gives the first entry with this prefix; later ones with the same prefix are not seen. No value
// means nothing was logged, while an empty list means an entry without message parts.
std::optional<QStringList> logged(const QString &prefix)
{
    for (const MyLogItem &item : infoLog())
        if (item.prefix == prefix)
            return item.msg.value_or(QStringList());
    return std::nullopt;
}

// Not a first start: the agreement dialog would wait for a person (and hold every hand-over).
void agreedBefore()
{
    // Call this before the program starts. The folder is made first so that the database file can
    // be created in it.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                           QStringLiteral("/database/sqlite/");
    QDir().mkpath(folder);
    auto db = MyDataBase_c::openHere(folder + QString::fromLatin1(MyDataBase_c::fileName));
    QList<SingletionEntityDB> rows{SingletionEntityDB::fromCreate(QString(), 1200000),
                                   SingletionEntityDB::fromCreate(QStringLiteral("800"), 1200005)};
    db->singletion.setsSync(rows);
    // Closed here so that the program finds the rows written and no connection of this process
    // left open.
    db->close();
}

// Waits in an event loop, which QProcess::waitForFinished() wouldn't run: in some tests this
// process also serves the socket, and it has to go on working while the program runs. A program
// that never started counts as finished too, so callers check the exit code as well.
bool finishes(QProcess &process, int ms)
{
    // A process that has already ended sends no further signal, and the wait below would run to
    // its full time.
    if (process.state() == QProcess::NotRunning)
        return true;
    QSignalSpy finished(&process, &QProcess::finished);
    return finished.wait(ms);
}

} // namespace

// Only the first test runs both sides as real processes. The others play the running instance in
// this process, with MySingleInstance or SilentInstance, to see what arrives. Each makes its own,
// because only one can serve the socket path at a time.
class TestSecondStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // When this fails Qt Test runs none of the tests, so a missing program gives one message
        // with its path.
        QVERIFY2(QFile::exists(program()), qPrintable(program()));
    }

    void secondStartHandsOverAndExitsZero()
    {
        agreedBefore();
        QProcess first;
        first.setProcessEnvironment(headless());
        // The first program's output is not checked here; it goes straight to the test's own
        // output.
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(program(), {});
        QVERIFY(first.waitForStarted());
        // Once the keys are set up the stores exist; without a display or a bus both routes
        // are missing, with the reason in the log.
        QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("MPRIS media keys missing")).has_value(), 30000);
        QVERIFY(logged(QStringLiteral("MPRIS media keys missing"))->join(' ').contains(QLatin1String("no session bus")));
        // Read without a wait of its own, so the X11 entry must be in the log by the time the
        // MPRIS one is.
        QVERIFY(logged(QStringLiteral("X11 media keys missing"))->join(' ').contains(QLatin1String("no X11 display")));

        // Both are expected back unchanged. A relative name becomes absolute only when the file
        // exists, and "b c.flac" doesn't.
        const QStringList args{QStringLiteral("/音乐/周杰伦 - 晴天.mp3"), QStringLiteral("b c.flac")};
        QProcess second;
        second.setProcessEnvironment(headless());
        second.start(program(), args);
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // The second start's exit shows only that its message was taken; the first one acts on it
        // afterwards, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("playShareList")).has_value(), 10000);
        QCOMPARE(*logged(QStringLiteral("playShareList")), args);
        QVERIFY(first.state() == QProcess::Running);

        first.kill();
        // The process must be gone before the next test serves the same socket path.
        QVERIFY(finishes(first, 10000));
    }

    // --help and --version answer and end without a window and without a hand-over (a running
    // instance is never contacted); a wrong option is an error with exit code 2.
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // out and err are parts of the expected text. An empty one is stricter: that stream must
        // then be entirely empty.
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addRow("--help") << QStringList{"--help"} << 0 << QByteArray("Usage: tesselo") << QByteArray();
        // A file in front doesn't hide the option. The text looked for, "--version", comes from
        // the help's list of options.
        QTest::addRow("-h after a file") << QStringList{"a.mp3", "-h"} << 0 << QByteArray("--version") << QByteArray();
        QTest::addRow("--version") << QStringList{"--version"} << 0 << QByteArray("Tesselo 0.8.0") << QByteArray();
        QTest::addRow("-v") << QStringList{"-v"} << 0 << QByteArray("Tesselo 0.8.0") << QByteArray();
        QTest::addRow("unknown") << QStringList{"--shuffle", "a.mp3"} << 2 << QByteArray()
                                 << QByteArray("unknown option --shuffle");
        QTest::addRow("unknown short") << QStringList{"-x"} << 2 << QByteArray() << QByteArray("unknown option -x");
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        SilentInstance silent;
        QVERIFY(silent.listening());
        QProcess process;
        QProcessEnvironment env = headless();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));   // no window can open
        process.setProcessEnvironment(env);
        process.start(program(), args);
        QVERIFY(finishes(process, 20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), code);
        const QByteArray stdOut = process.readAllStandardOutput();
        const QByteArray stdErr = process.readAllStandardError();
        QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.contains(out), stdOut.constData());
        QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.contains(err), stdErr.constData());
        // Gives a connection still waiting in the event queue the chance to be noticed before zero
        // is asserted.
        QCoreApplication::processEvents();
        QCOMPARE(silent.connections(), 0);
    }

    // What follows "--" is a file even when it starts with "-"; file:// addresses and thousands of
    // paths (a "select all" in a file manager) go over whole.
    void handOverOfFiles_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        // The "--" itself is not handed over, and the "--help" after it is a file name, not a call
        // for help.
        QTest::addRow("after --") << QStringList{"--", "-a.mp3", "--help"} << QStringList{"-a.mp3", "--help"};
        QTest::addRow("file address") << QStringList{"file:///tmp/a%20b.flac"} << QStringList{"file:///tmp/a%20b.flac"};
        QStringList many;
        // Twelve songs per album: song 25 falls in album 2, and song 1999 in album 166.
        for (int i = 0; i < 2000; ++i)
            many << QStringLiteral("/home/user/音乐/专辑 %1/%2 - 一首很长的歌名.flac").arg(i / 12).arg(i);
        QTest::addRow("2,000 paths") << many << many;
    }
    void handOverOfFiles()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        MySingleInstance primary;
        // The primary must be listening before the program starts, or the program would become the
        // primary itself.
        QCOMPARE(int(QCoro::waitFor(primary.start({})).outcome), int(MySingleInstance::Outcome::Primary));
        QSignalSpy received(&primary, &MySingleInstance::argumentsReceived);
        QProcess second;
        second.setProcessEnvironment(headless());
        second.start(program(), args);
        QVERIFY(finishes(second, 20000));
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        // The signal may already have come while finishes() ran the event loop, and wait() reports
        // only a new one. So the count is looked at first.
        QVERIFY(received.count() == 1 || received.wait(5000));
        QCOMPARE(received.constFirst().constFirst().toStringList(), expected);
    }

    void unansweredHandOverExitsNonZero()
    {
        SilentInstance silent;
        QVERIFY(silent.listening());
        QProcess second;
        second.setProcessEnvironment(headless());
        second.start(program(), {QStringLiteral("/a.mp3")});
        QVERIFY(finishes(second, 20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        // Any code but 0 will do; the text on standard error carries the reason.
        QVERIFY(second.exitCode() != 0);
        const QByteArray err = second.readAllStandardError();
        QVERIFY2(err.contains("did not take the arguments") && err.contains("no answer"), err.constData());
        // Shows that the program really reached the socket, so the failure isn't one from before
        // the hand-over.
        QVERIFY(silent.connections() > 0);
    }
};

// A QCoreApplication is enough for the sockets and signals here; whatever needs a platform plugin
// runs in the child processes.
QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
