// open-to-audio: time from opening a local file in the player facade to its first audio frame
// (the first advance of the playing position), median of several runs, against the mpv command
// line player opening the same file (its own start-file event to the same first advance).
// Both play through the null audio output.
#include "MpvFirstAudio.h"
#include "MyAudioPlayer.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 15;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QCoro::Task<double> tesseloOnce(MyAudioPlayer_c *player, MyEngineMedia_c media)
{
    QElapsedTimer t;
    t.start();
    co_await player->stop(false);
    co_await player->openMedia(media);
    player->doPlay();
    while (player->currentMs() <= 0)
        co_await qCoro(player, &MyAudioPlayer_c::currentChanged);
    co_return t.nsecsElapsed() / 1e6;
}

QCoro::Task<int> run(QString file, QString script)
{
    MyAudioPlayer_c player;
    player.env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
    co_await player.setMKPlayerProperty(QStringLiteral("ao"), QStringLiteral("null"));
    MyEngineMedia_c media;
    media.address = QUrl::fromLocalFile(file).toString();
    media.isLocal = true;

    std::vector<double> ours;
    for (int i = 0; i <= kRuns; ++i) {
        const double ms = co_await tesseloOnce(&player, media);
        if (i > 0)   // the first run warms the caches
            ours.push_back(ms);
    }
    player.dispose();

    const std::optional<std::vector<double>> theirs = co_await mpvFirstAudioRuns(script, file, kRuns);
    if (!theirs)
        co_return 1;
    const double a = median(ours), b = median(*theirs);
    std::printf("bench open-to-audio: %.1f ms; baseline mpv --ao=null: %.1f ms; ratio %.2f\n", a, b, a / b);
    co_return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("song.mp3"));
    if (QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                     QStringLiteral("sine=frequency=440:duration=30"), QStringLiteral("-b:a"),
                                                     QStringLiteral("192k"), file}) != 0)
        return 1;
    const QString script = QStringLiteral(TESSELO_BENCH_DIR "/first-audio.lua");
    int rc = 1;
    QTimer::singleShot(0, &app, [&] {
        [](QString f, QString s, int *out) -> QCoro::Task<> {
            *out = co_await run(f, s);
            QCoreApplication::exit(0);
        }(file, script, &rc);
    });
    app.exec();
    return rc;
}
