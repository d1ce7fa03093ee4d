// open-to-audio: a running player asked for a song on this machine (a 30 s MP3), as the play
// queue asks for one, from the request to its first sound at the null sink, against a running mpv
// asked for the same file over its IPC socket; medians of 15 requests each, the two taking turns
// (see OpenToAudio.h). Run under tests/support/with-pulse.sh.
#include "../support/BenchHome.h"
#include "OpenToAudio.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int kRuns = 15;

QCoro::Task<int> run(QString file)
{
    MyAudioPlayer_c player;
    player.env.volumeFadeType = [] { return MyVolumeFadeType_e::Never; };
    SongAudioSrc_c source(file);
    source.info.type = MySrcType_e::Local;
    // The arguments are made outside the co_await expression (GCC 12 miscompiles braced lists there).
    const QList<SongAudioSrc_c> sources{source};
    const QString baseline = QStringLiteral("a running mpv asked over its IPC socket");
    const int rc = co_await open_to_audio::compare("open-to-audio", baseline, kRuns, &player, sources, file);
    player.dispose();
    co_return rc;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    benchOwnHome(home);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("song.mp3"));
    if (QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                     QStringLiteral("sine=frequency=440:duration=30"), QStringLiteral("-b:a"),
                                                     QStringLiteral("192k"), file}) != 0)
        return 1;
    int rc = 1;
    QTimer::singleShot(0, &app, [&] {
        [](QString f, int *out) -> QCoro::Task<> {
            *out = co_await run(f);
            QCoreApplication::exit(0);
        }(file, &rc);
    });
    app.exec();
    return rc;
}
