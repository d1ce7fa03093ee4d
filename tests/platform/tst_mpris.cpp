// The MPRIS service driven by real clients (playerctl, gdbus) on a private session bus.
#include "MyMprisService.h"
#include "RunProcess.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(MyMediaAction_e)

namespace {

RunResult playerctl(const QStringList &args)
{
    return runProcess(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=Tesselo")} + args);
}

} // namespace

class TestMpris : public QObject {
    Q_OBJECT

    MyHotKeyActions m_actions;
    MyMprisService *m_service = nullptr;

private slots:
    void initTestCase()
    {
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
        QVERIFY(triggered.count() == 1 || triggered.wait(5000));
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.constFirst().constFirst().value<MyMediaAction_e>(), action);
    }

    // Every property the two interfaces require is there, with the right D-Bus type.
    void requiredProperties_data()
    {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("MediaPlayer2") << "org.mpris.MediaPlayer2"
                                      << QStringList{"'CanQuit': <false>", "'CanRaise': <true>", "'HasTrackList': <false>",
                                                     "'Identity': <'Tesselo'>", "'SupportedUriSchemes': <@as []>",
                                                     "'SupportedMimeTypes': <@as []>"};
        QTest::addRow("Player") << "org.mpris.MediaPlayer2.Player"
                                << QStringList{"'PlaybackStatus': <'Stopped'>", "'Rate': <1.0>", "'Metadata': <@a{sv} {}>",
                                               "'Volume': <1.0>", "'Position': <int64 0>", "'MinimumRate': <1.0>",
                                               "'MaximumRate': <1.0>", "'CanGoNext': <true>", "'CanGoPrevious': <true>",
                                               "'CanPlay': <true>", "'CanPause': <true>", "'CanSeek': <false>",
                                               "'CanControl': <true>"};
    }
    void requiredProperties()
    {
        QFETCH(QString, interface);
        QFETCH(QStringList, expected);
        const RunResult r = runProcess(QStringLiteral("gdbus"),
                          {"call", "--session", "--dest", MyMprisService::serviceName, "--object-path",
                           MyMprisService::objectPath, "--method", "org.freedesktop.DBus.Properties.GetAll", interface});
        QVERIFY2(r.code == 0, r.err.constData());
        for (const QString &property : expected)
            QVERIFY2(r.out.contains(property.toUtf8()), qPrintable(property + " in " + QString::fromUtf8(r.out)));
    }

    // Clients that follow the player hear about status changes (QtDBus does not send these).
    void statusChangesAreAnnounced()
    {
        QProcess follow;
        QByteArray lines;
        connect(&follow, &QProcess::readyReadStandardOutput, this, [&] { lines += follow.readAllStandardOutput(); });
        follow.start(QStringLiteral("playerctl"), {"--player=Tesselo", "--follow", "status"});
        QVERIFY(follow.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(lines, QByteArray("Stopped\n"), 10000);
        m_service->setPlaybackStatus(MyMprisStatus_e::Playing);
        QTRY_COMPARE_WITH_TIMEOUT(lines, QByteArray("Stopped\nPlaying\n"), 10000);
        m_service->setPlaybackStatus(MyMprisStatus_e::Paused);
        QTRY_COMPARE_WITH_TIMEOUT(lines, QByteArray("Stopped\nPlaying\nPaused\n"), 10000);
        QCOMPARE(playerctl({"status"}).out.trimmed(), QByteArray("Paused"));
        follow.kill();
        QSignalSpy(&follow, &QProcess::finished).wait(5000);
    }

    void nameIsTakenOnce()
    {
        MyHotKeyActions other;
        MyMprisService second(&other);
        QString why;
        QVERIFY(!second.registerOnSessionBus(&why));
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
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(!registered);
        QVERIFY2(why.contains(QLatin1String("no session bus")), qPrintable(why));
    }

    void unregisterFreesTheName()
    {
        m_service->unregister();
        QTRY_VERIFY_WITH_TIMEOUT(playerctl({"status"}).code != 0, 5000);
        QString why;
        QVERIFY2(m_service->registerOnSessionBus(&why), qPrintable(why));
        QCOMPARE(playerctl({"status"}).out.trimmed(), QByteArray("Paused"));
    }
};

QTEST_GUILESS_MAIN(TestMpris)
#include "tst_mpris.moc"
