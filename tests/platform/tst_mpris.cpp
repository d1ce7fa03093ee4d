// The MPRIS service driven by real clients (playerctl, gdbus) on a private session bus.
#include "MyMprisService.h"
#include "RunProcess.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// Runs the service inside the test process and lets outside clients call it over the bus, then
// checks both directions: client calls must come out as signals, and values set on the service
// must reach clients. One service instance is shared by the tests, which Qt Test runs in the order
// they are declared, and its status and volume carry over from one to the next. The declaration
// here lets the action type travel in test data columns and recorded signals.
Q_DECLARE_METATYPE(MyMediaAction_e)

namespace {

// Names the player in every call, so another player on the same bus is not the one that answers.
RunResult playerctl(const QStringList &args)
{
    return runProcess(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=tesselo")} + args);
}

} // namespace

class TestMpris : public QObject {
    Q_OBJECT

    MyHotKeyActions m_actions;
    // Created in initTestCase() and owned by the test object; stays null when the tests are
    // skipped.
    MyMprisService *m_service = nullptr;

private slots:
    void initTestCase()
    {
        // Skipping or failing here keeps the other tests from running, so they can rely on a
        // registered service.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a session bus (run under dbus-run-session)");
        m_service = new MyMprisService(&m_actions, this);
        QString why;
        QVERIFY2(m_service->registerOnSessionBus(&why), qPrintable(why));
    }

    void clientCallReachesAction_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<MyMediaAction_e>("action");
        QTest::addRow("play-pause") << "play-pause" << MyMediaAction_e::PlayOrPause;
        QTest::addRow("pause only pauses") << "pause" << MyMediaAction_e::Pause;
        QTest::addRow("play") << "play" << MyMediaAction_e::Play;
        QTest::addRow("stop") << "stop" << MyMediaAction_e::Stop;
        QTest::addRow("previous") << "previous" << MyMediaAction_e::Previous;
        QTest::addRow("next") << "next" << MyMediaAction_e::Next;
    }
    void clientCallReachesAction()
    {
        QFETCH(QString, command);
        QFETCH(MyMediaAction_e, action);
        QSignalSpy triggered(&m_actions, &MyHotKeyActions::triggered);
        const RunResult r = playerctl({command});
        QVERIFY2(r.code == 0, r.err.constData());
        // runProcess() runs the event loop, so the signal may have come before the client ended.
        // wait() only sees signals that arrive after it is called, hence the look at the count
        // first. The tests below use the same pattern.
        QVERIFY(triggered.count() == 1 || triggered.wait(5000));
        // Checked again after the wait, so that one client command cannot pass while triggering
        // two actions.
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.constFirst().constFirst().value<MyMediaAction_e>(), action);
    }

    // Every property the two interfaces require is there, with the right D-Bus type.
    void requiredProperties_data()
    {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QStringList>("expected");
        // The expected texts are in gdbus's GVariant notation, which shows the type as well as the
        // value: a double prints as 1.0 where an integer would be 1, int64 marks the position's
        // type, and "@as []" is an empty list of strings.
        QTest::addRow("MediaPlayer2") << "org.mpris.MediaPlayer2"
                                      << QStringList{"'CanQuit': <true>", "'CanRaise': <true>", "'HasTrackList': <false>",
                                                     "'Identity': <'Tesselo'>", "'DesktopEntry': <'tesselo'>",
                                                     "'SupportedUriSchemes': <@as []>", "'SupportedMimeTypes': <@as []>"};
        // These are the starting values, so this test has to come before those that set the status
        // or volume.
        QTest::addRow("Player") << "org.mpris.MediaPlayer2.Player"
                                << QStringList{"'PlaybackStatus': <'Stopped'>", "'Rate': <1.0>", "'Metadata': <@a{sv} {}>",
                                               "'Volume': <1.0>", "'Position': <int64 0>", "'MinimumRate': <1.0>",
                                               "'MaximumRate': <1.0>", "'CanGoNext': <true>", "'CanGoPrevious': <true>",
                                               "'CanPlay': <true>", "'CanPause': <true>", "'CanSeek': <false>",
                                               "'CanControl': <true>", "'LoopStatus': <'Playlist'>", "'Shuffle': <false>"};
    }
    void requiredProperties()
    {
        QFETCH(QString, interface);
        QFETCH(QStringList, expected);
        const RunResult r = runProcess(QStringLiteral("gdbus"),
                          {"call", "--session", "--dest", MyMprisService::serviceName, "--object-path",
                           MyMprisService::objectPath, "--method", "org.freedesktop.DBus.Properties.GetAll", interface});
        QVERIFY2(r.code == 0, r.err.constData());
        // Each property is looked for on its own, since the order within the GetAll reply is of no
        // interest.
        for (const QString &property : expected)
            QVERIFY2(r.out.contains(property.toUtf8()), qPrintable(property + " in " + QString::fromUtf8(r.out)));
    }

    // A client's volume reaches the program clamped to 0..1; the volume itself changes only when
    // the program reports it.
    void clientSetsVolume_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<double>("requested");
        QTest::addRow("within range") << "0.4" << 0.4;
        QTest::addRow("negative is silence") << "-0.5" << 0.0;
        QTest::addRow("above full") << "1.7" << 1.0;
    }
    void clientSetsVolume()
    {
        QFETCH(QString, sent);
        QFETCH(double, requested);
        QSignalSpy spy(m_service, &MyMprisService::volumeRequested);
        const RunResult r = runProcess(QStringLiteral("gdbus"),
                          {"call", "--session", "--dest", MyMprisService::serviceName, "--object-path",
                           MyMprisService::objectPath, "--method", "org.freedesktop.DBus.Properties.Set",
                           "org.mpris.MediaPlayer2.Player", "Volume", "<" + sent + ">"});
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY(spy.count() == 1 || spy.wait(5000));
        QCOMPARE(spy.constFirst().constFirst().toDouble(), requested);
        // Nothing in this test acts on the request, so the service still reports its starting
        // volume, whatever was asked for. volumeChangesAreAnnounced() counts on that 1.0 as well.
        QCOMPARE(m_service->volume01(), 1.0);
    }

    // Position is read from the player when asked, in microseconds. (playerctl shows 0 while the
    // status is Stopped, whatever the player says: the bus is asked directly here.)
    void positionIsRead()
    {
        const auto position = [] {
            return runProcess(QStringLiteral("gdbus"),
                              {"call", "--session", "--dest", MyMprisService::serviceName, "--object-path",
                               MyMprisService::objectPath, "--method", "org.freedesktop.DBus.Properties.Get",
                               "org.mpris.MediaPlayer2.Player", "Position"}).out.trimmed();
        };
        qint64 positionMs = 12345;
        // The reader holds a reference to the local variable, so changing the variable is enough
        // to change the next answer: 12345 ms is read as 12345000 µs, then 61000 ms as 61000000
        // µs.
        m_service->setPositionReader([&positionMs] { return positionMs; });
        QCOMPARE(position(), QByteArray("(<int64 12345000>,)"));
        positionMs = 61000;
        QCOMPARE(position(), QByteArray("(<int64 61000000>,)"));
        // An empty function takes the reader away, and the position then reads as 0.
        m_service->setPositionReader({});
        QCOMPARE(position(), QByteArray("(<int64 0>,)"));
    }

    // Clients that follow the player hear about status and volume changes (QtDBus does not send
    // these).
    void statusChangesAreAnnounced()
    {
        PlayerctlFollower follow(QStringLiteral("status"));
        // Waiting for the first line makes sure the client is following before anything changes. A
        // status set earlier could become the client's first line, and the change itself would go
        // unseen.
        QTRY_COMPARE_WITH_TIMEOUT(follow.lines, QByteArray("Stopped\n"), 10000);
        m_service->setPlaybackStatus(MyMprisStatus_e::Playing);
        // The lines pile up from the start, so comparing the whole text also catches an
        // announcement that is repeated or out of order.
        QTRY_COMPARE_WITH_TIMEOUT(follow.lines, QByteArray("Stopped\nPlaying\n"), 10000);
        m_service->setPlaybackStatus(MyMprisStatus_e::Paused);
        QTRY_COMPARE_WITH_TIMEOUT(follow.lines, QByteArray("Stopped\nPlaying\nPaused\n"), 10000);
        // A fresh client must read the same status that the follower was told. The service is left
        // at Paused, which unregisterFreesTheName() expects to find.
        QCOMPARE(playerctl({"status"}).out.trimmed(), QByteArray("Paused"));
    }
    void volumeChangesAreAnnounced()
    {
        PlayerctlFollower follow(QStringLiteral("volume"));
        QTRY_COMPARE_WITH_TIMEOUT(follow.lines, QByteArray("1.000000\n"), 10000);
        m_service->setVolume01(0.25);
        QTRY_COMPARE_WITH_TIMEOUT(follow.lines, QByteArray("1.000000\n0.250000\n"), 10000);
        // The volume is left at 0.25; no later test reads it.
        QCOMPARE(playerctl({"volume"}).out.trimmed(), QByteArray("0.250000"));
    }

    // Desktop players name themselves in lowercase; "playerctl -p tesselo" finds this one.
    void lowercaseBusName()
    {
        const RunResult list = runProcess(QStringLiteral("playerctl"), {QStringLiteral("--list-all")});
        // Compares whole lines, so a longer name that merely contains "tesselo" does not count.
        QVERIFY2(list.out.split('\n').contains("tesselo"), list.out.constData());
        QCOMPARE(runProcess(QStringLiteral("playerctl"), {"-p", "tesselo", "status"}).code, 0);
    }

    // A client's LoopStatus and Shuffle come to the program as requests; other texts are none.
    void clientSetsLoopAndShuffle_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("loop");
        QTest::addColumn<QVariant>("shuffle");
        // Each row fills only the column of the request it expects: an empty loop text means a
        // shuffle request, and an invalid QVariant stands where no shuffle value is expected.
        QTest::addRow("loop track") << QStringList{"loop", "Track"} << "Track" << QVariant();
        QTest::addRow("loop playlist") << QStringList{"loop", "Playlist"} << "Playlist" << QVariant();
        QTest::addRow("loop none") << QStringList{"loop", "None"} << "None" << QVariant();
        QTest::addRow("shuffle on") << QStringList{"shuffle", "On"} << QString() << QVariant(true);
        QTest::addRow("shuffle off") << QStringList{"shuffle", "Off"} << QString() << QVariant(false);
    }
    void clientSetsLoopAndShuffle()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, loop);
        QFETCH(QVariant, shuffle);
        QSignalSpy loops(m_service, &MyMprisService::loopStatusRequested);
        QSignalSpy shuffles(m_service, &MyMprisService::shuffleRequested);
        const RunResult r = playerctl(command);
        QVERIFY2(r.code == 0, r.err.constData());
        // Picks the signal that should come. For "shuffle Off" the loop text is empty, so shuffles
        // is watched and its argument compared with false.
        QSignalSpy &spy = loop.isEmpty() ? shuffles : loops;
        QVERIFY(spy.count() == 1 || spy.wait(5000));
        QCOMPARE(spy.constFirst().constFirst(), loop.isEmpty() ? shuffle : QVariant(loop));
        // Counts both signals together, so a loop command that also asked for a shuffle change
        // would fail.
        QCOMPARE(loops.count() + shuffles.count(), 1);
    }

    void unknownLoopStatusIsNoRequest()
    {
        QSignalSpy loops(m_service, &MyMprisService::loopStatusRequested);
        const RunResult r = runProcess(QStringLiteral("gdbus"),
                          {"call", "--session", "--dest", MyMprisService::serviceName, "--object-path",
                           MyMprisService::objectPath, "--method", "org.freedesktop.DBus.Properties.Set",
                           "org.mpris.MediaPlayer2.Player", "LoopStatus", "<'Sometimes'>"});
        // The call itself has to succeed: an unknown text is not answered with a D-Bus error.
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY(!loops.wait(500));
    }

    void loopAndShuffleAreAnnounced()
    {
        PlayerctlFollower follow(QStringLiteral("loop"));
        QTRY_COMPARE_WITH_TIMEOUT(follow.lines, QByteArray("Playlist\n"), 10000);
        m_service->setLoopStatus(QStringLiteral("Track"));
        QTRY_COMPARE_WITH_TIMEOUT(follow.lines, QByteArray("Playlist\nTrack\n"), 10000);
        m_service->setShuffle(true);
        // The follower listens to the loop status only, so shuffle is asked for with a separate
        // client, repeated until it answers On.
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"shuffle"}).out.trimmed(), QByteArray("On"), 10000);
        // Puts back the values the service started with, so later tests do not inherit Track and
        // shuffle.
        m_service->setLoopStatus(QStringLiteral("Playlist"));
        m_service->setShuffle(false);
    }

    void quitIsAsked()
    {
        QSignalSpy quit(m_service, &MyMprisService::quitRequested);
        const RunResult r = runProcess(QStringLiteral("gdbus"),
                          {"call", "--session", "--dest", MyMprisService::serviceName, "--object-path",
                           MyMprisService::objectPath, "--method", "org.mpris.MediaPlayer2.Quit"});
        QVERIFY2(r.code == 0, r.err.constData());
        // Quit only has to arrive as a signal. Nothing here is connected to it but the spy, so the
        // test program goes on running.
        QVERIFY(quit.count() == 1 || quit.wait(5000));
    }

    void nameIsTakenOnce()
    {
        MyHotKeyActions other;
        MyMprisService second(&other);
        QString why;
        QVERIFY(!second.registerOnSessionBus(&why));
        // Either the bus name or the object path may be what is reported as taken, so the test
        // does not depend on which is registered first.
        QVERIFY2(why.contains(MyMprisService::serviceName) || why.contains(MyMprisService::objectPath), qPrintable(why));
    }

    void withoutSessionBusSaysWhy()
    {
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        MyHotKeyActions other;
        MyMprisService offline(&other);
        QString why;
        const bool registered = offline.registerOnSessionBus(&why);
        // The address is put back before the checks, because a failed QVERIFY returns at once and
        // would leave the variable unset for the tests that follow, whose clients need it to find
        // the bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(!registered);
        QVERIFY2(why.contains(QLatin1String("no session bus")), qPrintable(why));
    }

    void unregisterFreesTheName()
    {
        m_service->unregister();
        // With the name gone playerctl finds no such player and exits with an error; the retries
        // allow the release a moment to take effect.
        QTRY_VERIFY_WITH_TIMEOUT(playerctl({"status"}).code != 0, 5000);
        QString why;
        QVERIFY2(m_service->registerOnSessionBus(&why), qPrintable(why));
        // The same object can register again and keeps its state meanwhile: Paused is still the
        // status set by statusChangesAreAnnounced(), so this test needs that one to have run
        // before it.
        QCOMPARE(playerctl({"status"}).out.trimmed(), QByteArray("Paused"));
    }
};

QTEST_GUILESS_MAIN(TestMpris)
#include "tst_mpris.moc"
