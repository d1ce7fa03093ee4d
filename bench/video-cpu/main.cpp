// video-cpu: CPU seconds the program spends over 20 s playing a 25 fps video in a 640x360 video
// view (the libmpv render API drawing into the Qt Quick item, composited by Qt Quick), against
// the mpv command line player drawing the same file with --vo=gpu into a window of the same size
// on the same display. Both without sound output (ao=null); run under Xvfb (llvmpipe).
#include "MyAudioPlayer.h"
#include "MyGraphicsApi.h"
#include "MyVideoItem.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

namespace {

constexpr int kMeasureMs = 20000;
constexpr int kWarmupMs = 2000;

double selfCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double childCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name in parentheses; utime and stime are the 14th and 15th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

} // namespace

int main(int argc, char *argv[])
{
    myChooseGraphicsApi();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "video-cpu needs an X server (run it under xvfb-run)\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("video.mp4"));
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"),
             {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=30",
              "-f", "lavfi", "-i", "sine=frequency=440:duration=30", "-shortest", "-c:v", "libx264", "-preset", "veryfast",
              "-pix_fmt", "yuv420p", "-c:a", "aac", file});
    if (!ff.waitForFinished(120000) || ff.exitCode() != 0) {
        std::fprintf(stderr, "video-cpu: ffmpeg could not make the fixture\n");
        return 1;
    }

    // Ours.
    double ours = 0;
    {
        MyAudioPlayer_c player;
        player.env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
        QCoro::waitFor(player.setMKPlayerProperty(QStringLiteral("ao"), QStringLiteral("null")));
        QQuickWindow window;
        window.resize(640, 360);
        auto *view = new MyVideoItem(window.contentItem());
        view->setSize(QSizeF(640, 360));
        view->setCtrl(player.videoCtrl());
        window.show();
        MyEngineMedia_c media;
        media.address = QUrl::fromLocalFile(file).toString();
        media.isLocal = true;
        QCoro::waitFor(player.openMedia(media));
        player.doPlay();
        if (!QTest::qWaitFor([&] { return view->drawing() && player.currentMs() > 500; }, 20000)) {
            std::fprintf(stderr, "video-cpu: the video did not start (drawing %d, at %lld ms, state %d)\n", view->drawing(), player.currentMs(), player.stateInt());
            return 1;
        }
        QTest::qWait(kWarmupMs);
        const double before = selfCpuSeconds();
        QTest::qWait(kMeasureMs);
        ours = selfCpuSeconds() - before;
    }

    // mpv drawing the same file itself.
    QProcess mpv;
    // mpv's own probing skips a software OpenGL (llvmpipe), so its X11 EGL context is named.
    mpv.start(QStringLiteral("mpv"), {"--no-config", "--vo=gpu", "--gpu-context=x11egl", "--ao=null", "--hwdec=no", "--geometry=640x360",
                                      "--autofit=640x360", "--really-quiet", "--loop-file=inf", file});
    if (!mpv.waitForStarted()) {
        std::fprintf(stderr, "video-cpu: mpv did not start\n");
        return 1;
    }
    QTest::qWait(kWarmupMs + 1000);
    const double mpvBefore = childCpuSeconds(mpv.processId());
    QTest::qWait(kMeasureMs);
    const double mpvAfter = childCpuSeconds(mpv.processId());
    mpv.kill();
    mpv.waitForFinished();
    const double baseline = mpvAfter - mpvBefore;
    if (mpvBefore < 0 || baseline <= 0) {
        std::fprintf(stderr, "video-cpu: mpv's CPU time could not be read\n");
        return 1;
    }
    std::printf("bench video-cpu: %.2f s; baseline mpv --vo=gpu: %.2f s; ratio %.2f\n", ours, baseline, ours / baseline);
    return 0;
}
