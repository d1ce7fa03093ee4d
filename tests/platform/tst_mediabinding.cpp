// The media keys end to end: a real client (playerctl) and real key presses (xdotool) reach the
// program's player through the start-up's bindings, and MPRIS clients see the player's state.
// Runs on an X server of its own, a private session bus and a PulseAudio null sink.
#include "AudioStore.h"
#include "GlobalStore.h"
#include "MyApp.h"
#include "MyAudioPlayer.h"
#include "RunProcess.h"

#include <QApplication>
#include <QCoroTask>
#include <QQmlApplicationEngine>
#include <QTest>
#include <QUrl>

namespace {

RunResult playerctl(const QString &command)
{
    return runProcess(QStringLiteral("playerctl"), {QStringLiteral("--player=Tesselo"), command});
}

} // namespace

class TestMediaBinding : public QObject {
    Q_OBJECT

    QQmlApplicationEngine m_engine;
    MyApp *m_app = nullptr;
    MyAudioPlayer_c *m_player = nullptr;

    bool stays(MyAudioState_e state)
    {
        QTest::qWait(300);
        return m_player->state() == state;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
            || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs with-pulse.sh, a session bus and an X display");
        const QString song = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/long.wav");
        QCOMPARE(runProcess(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                      "sine=frequency=440:duration=60", song}, 60000).code, 0);

        // The stores and the once-only initialisation, as the program starts them.
        m_app = new MyApp(&m_engine, this);
        QCoro::waitFor(MyApp::initStore());
        QCoro::waitFor(m_app->initMaterialAppTask());
        QVERIFY(m_app->hasInitDone());

        m_player = GlobalStore::audio_s()->player();
        m_player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
        MyEngineMedia_c media;
        media.address = QUrl::fromLocalFile(song).toString();
        media.isLocal = true;
        QVERIFY(QCoro::waitFor(m_player->openMedia(media)));
        m_player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 10000);
        // Paused at 0 ms the player reports Stop: let the song get going first.
        QTRY_VERIFY_WITH_TIMEOUT(m_player->currentMs() > 0, 10000);
        QCOMPARE(playerctl(QStringLiteral("status")).out.trimmed(), QByteArray("Playing"));
    }

    // The pause key and MPRIS Pause pause, and pausing again never resumes.
    void pauseNeverResumes()
    {
        QCOMPARE(playerctl(QStringLiteral("pause")).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Pause, 5000);
        QCOMPARE(playerctl(QStringLiteral("status")).out.trimmed(), QByteArray("Paused"));
        QCOMPARE(playerctl(QStringLiteral("pause")).code, 0);
        QVERIFY(stays(MyAudioState_e::Pause));
        QCOMPARE(runProcess(QStringLiteral("xdotool"), {"key", "XF86AudioPause"}).code, 0);
        QVERIFY(stays(MyAudioState_e::Pause));
    }

    void playAndToggle()
    {
        QCOMPARE(playerctl(QStringLiteral("play")).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 5000);
        QCOMPARE(playerctl(QStringLiteral("play")).code, 0);
        QVERIFY(stays(MyAudioState_e::Play));

        QCOMPARE(runProcess(QStringLiteral("xdotool"), {"key", "XF86AudioPlay"}).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Pause, 5000);
        QCOMPARE(playerctl(QStringLiteral("play-pause")).code, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 5000);
        QCOMPARE(playerctl(QStringLiteral("status")).out.trimmed(), QByteArray("Playing"));
    }

    void stopStops()
    {
        QCOMPARE(runProcess(QStringLiteral("xdotool"), {"key", "XF86AudioStop"}).code, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->state() != MyAudioState_e::Play, 5000);
        QVERIFY(playerctl(QStringLiteral("status")).out.trimmed() != QByteArray("Playing"));
    }

    void cleanupTestCase()
    {
        if (m_app)
            m_app->closeStores();
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");   // libmpv needs it
    TestMediaBinding test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mediabinding.moc"
