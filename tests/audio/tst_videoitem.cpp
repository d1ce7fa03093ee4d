// The video output item on a real X server (Xvfb) with the libmpv engine: the picture is upright,
// cut round with a corner radius, a rebuilt view picks the video up again while the sound plays on,
// and nothing is drawn while the picture stands still or the window is minimised. Sound goes to a
// PulseAudio null sink.
// It runs twice: with Qt Quick drawing in software (QT_QUICK_BACKEND=software) and through
// OpenGL (QSG_RHI_BACKEND=opengl), as the program chooses them.
#include "MyAudioPlayer.h"
#include "MyGraphicsApi.h"
#include "MySoundRecorder.h"
#include "MyVideoItem.h"
#include "WindowWait.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

bool isClose(QRgb c, QRgb want)
{
    return qAbs(qRed(c) - qRed(want)) < 60 && qAbs(qGreen(c) - qGreen(want)) < 60 && qAbs(qBlue(c) - qBlue(want)) < 60;
}

} // namespace

class TestVideoItem : public QObject {
    Q_OBJECT

    QString m_fx;
    std::unique_ptr<MyAudioPlayer_c> m_player;
    std::unique_ptr<QQuickWindow> m_window;

    MyVideoItem *addView()
    {
        auto *item = new MyVideoItem(m_window->contentItem());
        item->setSize(m_window->size());
        item->setFillColor(Qt::green);
        item->setCtrl(m_player->videoCtrl());
        return item;
    }
    void play(const QString &file)
    {
        MyEngineMedia_c media;
        media.address = QUrl::fromLocalFile(m_fx + u'/' + file).toString();
        media.isLocal = true;
        QVERIFY(QCoro::waitFor(m_player->openMedia(media)));
        m_player->doPlay();
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 10000);
    }
    int framesOver(int ms)
    {
        QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
        QTest::qWait(ms);
        return int(frames.size());
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (xcb): Qt Quick renders offscreen in software, without OpenGL");
        if (qEnvironmentVariableIsEmpty("TESSELO_PULSE_MONITOR"))
            QSKIP("needs tests/support/with-pulse.sh");
        m_fx = qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/fx");
        QDir().mkpath(m_fx);
        // Red over blue, 20 s at 25 fps, with a 440 Hz tone.
        QProcess ff;
        ff.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=20",
                  "-filter_complex", "color=red:s=160x60:r=25:d=20[t];color=blue:s=160x60:r=25:d=20[b];[t][b]vstack[v]",
                  "-map", "[v]", "-map", "0:a", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                  "-c:a", "aac", "-shortest", m_fx + "/updown.mp4"});
        QVERIFY(ff.waitForFinished(60000));
        QCOMPARE(ff.exitCode(), 0);
    }
    void init()
    {
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::Libmpv;
        m_player = std::make_unique<MyAudioPlayer_c>();
        m_player->env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
        QVERIFY(m_player->videoCtrl());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(160, 120);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), myWindowWaitMs));
        const bool software = qgetenv("QT_QUICK_BACKEND") == "software";
        QCOMPARE(m_window->rendererInterface()->graphicsApi(),
                 software ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL);
    }
    void cleanup()
    {
        m_window.reset();
        m_player.reset();
    }

    void pictureIsUpright()
    {
        MyVideoItem *view = addView();
        play(QStringLiteral("updown.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(view->drawing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(isClose(m_window->grabWindow().pixel(80, 10), qRgb(255, 0, 0)), 10000);
        const QImage shot = m_window->grabWindow();
        QVERIFY2(isClose(shot.pixel(80, 10), qRgb(255, 0, 0)), qPrintable(QColor(shot.pixel(80, 10)).name()));
        QVERIFY2(isClose(shot.pixel(80, 110), qRgb(0, 0, 255)), qPrintable(QColor(shot.pixel(80, 110)).name()));
    }

    // With a corner radius the picture, upright, is cut round: in the corners lies what is beneath
    // (the window's yellow), as on the cover icon over a progress ring.
    void roundedPictureShowsWhatLiesBeneath()
    {
        m_window->setColor(Qt::yellow);
        MyVideoItem *view = addView();
        view->setRadius(60);
        play(QStringLiteral("updown.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(view->drawing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(isClose(m_window->grabWindow().pixel(80, 10), qRgb(255, 0, 0)), 10000);
        const QImage shot = m_window->grabWindow();
        QVERIFY2(isClose(shot.pixel(80, 110), qRgb(0, 0, 255)), qPrintable(QColor(shot.pixel(80, 110)).name()));
        for (const QPoint corner : {QPoint(3, 3), QPoint(156, 3), QPoint(3, 116), QPoint(156, 116)})
            QVERIFY2(isClose(shot.pixel(corner), qRgb(255, 255, 0)), qPrintable(QColor(shot.pixel(corner)).name()));
        // Square again, the corners are the picture's.
        view->setRadius(0);
        QTRY_VERIFY_WITH_TIMEOUT(isClose(m_window->grabWindow().pixel(3, 3), qRgb(255, 0, 0)), 10000);
    }

    // The second engine has no video output: its views show their fill colour.
    void secondEngineShowsFill()
    {
        MyAudioPlayer_c::audioUseLib = MyAudioBaseLib_e::BasicEngine;
        MyAudioPlayer_c basic;
        QVERIFY(!basic.videoCtrl());
        auto *item = new MyVideoItem(m_window->contentItem());
        item->setSize(m_window->size());
        item->setFillColor(Qt::green);
        QTRY_VERIFY_WITH_TIMEOUT(isClose(m_window->grabWindow().pixel(80, 60), qRgb(0, 255, 0)), 10000);
        QVERIFY(!item->drawing());
    }

    void rebuiltViewKeepsTheSound()
    {
        MyVideoItem *view = addView();
        play(QStringLiteral("updown.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(view->drawing(), 10000);
        QSignalSpy states(m_player.get(), &MyAudioPlayer_c::stateChanged);
        for (int i = 0; i < 3; ++i) {
            delete view;
            view = addView();
            QTRY_VERIFY_WITH_TIMEOUT(view->drawing(), 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(isClose(m_window->grabWindow().pixel(80, 10), qRgb(255, 0, 0)), 10000);
        // Recorded for 3 s: the recorder may start late on a busy machine, and a sound that stopped
        // with the rebuilt views is heard for no time at all.
        MySoundRecorder recorder(qEnvironmentVariable("TESSELO_TEST_ROOT") + QStringLiteral("/after.raw"));
        QTest::qWait(3000);
        const MyHeard heard = recorder.stop();
        QCOMPARE(states.count(), 0);
        QCOMPARE(m_player->state(), MyAudioState_e::Play);
        QVERIFY2(heard.seconds > 1.0, qPrintable(QString::number(heard.seconds)));
        QVERIFY2(qAbs(heard.frequency - 440) < 40, qPrintable(QString::number(heard.frequency)));
    }

    // Without a view the media plays its sound; a view shown later draws its picture.
    void viewComesLater()
    {
        play(QStringLiteral("updown.mp4"));
        QTest::qWait(500);
        MyVideoItem *view = addView();
        QTRY_VERIFY_WITH_TIMEOUT(view->drawing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(isClose(m_window->grabWindow().pixel(80, 110), qRgb(0, 0, 255)), 10000);
    }

    // Of two views the newer shown one draws; hiding it hands the picture back to the older.
    void newestShownViewDraws()
    {
        MyVideoItem *first = addView();
        play(QStringLiteral("updown.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(first->drawing(), 10000);
        MyVideoItem *second = addView();
        QTRY_VERIFY_WITH_TIMEOUT(second->drawing() && !first->drawing(), 10000);
        second->setVisible(false);
        QTRY_VERIFY_WITH_TIMEOUT(first->drawing(), 10000);
    }

    void stillWhenPausedOrMinimised()
    {
        MyVideoItem *view = addView();
        play(QStringLiteral("updown.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(view->drawing(), 10000);
        QVERIFY(framesOver(1000) > 5);   // 25 fps while playing
        QCoro::waitFor(m_player->pause(false));
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Pause, 10000);
        QTest::qWait(500);
        QCOMPARE(framesOver(3000), 0);

        QCoro::waitFor(m_player->resume(false));
        QTRY_COMPARE_WITH_TIMEOUT(m_player->state(), MyAudioState_e::Play, 10000);
        m_window->setWindowStates(Qt::WindowMinimized);
        QTRY_COMPARE(m_window->visibility(), QWindow::Minimized);
        // The view gives its render context up (one last frame), so libmpv decodes no picture.
        QTRY_VERIFY_WITH_TIMEOUT(!view->drawing(), 10000);
        QTest::qWait(500);
        QCOMPARE(framesOver(3000), 0);
        QCOMPARE(m_player->state(), MyAudioState_e::Play);
    }
};

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QGuiApplication app(argc, argv);
    TestVideoItem test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_videoitem.moc"
