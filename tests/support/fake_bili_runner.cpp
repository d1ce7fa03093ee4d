// Serves the fake Bilibili (FakeBili) on 127.0.0.1, to run the program against it:
//
//   fake_bili_runner [--background] [media folder]
//   fake_bili_runner --help              (prints the usage and stops)
//
//   eval "$(build/tests/fake_bili_runner --background)"
//   build/bin/tesselo
//   kill $fake_bili_pid
//
// It makes the media (a tone per part) in the folder given (a temporary one by default), prints
// the three variables as NAME=value lines, then "listening", then one line per request: host,
// method, route, query, sig= (ok, bad (why), or - for unsigned routes), cookie= (yes/no; never a
// value), referer=, ua= (browser/other) and jwt= (yes/no), until it is stopped (SIGTERM, Ctrl-C):
// it then removes a temporary media folder. An argument it does not know is refused (exit status
// 2) before it serves or makes anything.
//
// With --background it prints what a shell's eval takes instead: "export NAME=value" for the
// three variables and "fake_bili_pid=<its process id>", and returns once it serves, with its
// standard output closed (a command substitution waits for that); the server goes on in a
// process of its own, its request lines on the standard error stream, until it is stopped.
//
// It knows three videos: "三段的歌曲合集" (BV1tH4y1a7Q3: P1 440 Hz, P2 660 Hz, P3 880 Hz),
// "一段的歌曲" (550 Hz) and "两段的歌曲" (330 Hz, 770 Hz); every search finds all three.
#include "FakeBili.h"
#include "RunnerStop.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char usage[] =
    "usage: fake_bili_runner [--background] [media folder]\n"
    "Serves the fake Bilibili on 127.0.0.1 (ports the system picks) until it is stopped (SIGTERM,\n"
    "Ctrl-C). It makes a tone for each part of its videos in the media folder (a temporary one by\n"
    "default, removed when it stops), prints TESSELO_BILI_API_URL=..., TESSELO_BILI_WWW_URL=... and\n"
    "TESSELO_BILI_SPACE_URL=..., then \"listening\", then one line per request it gets.\n"
    "  media folder             where the media are made (kept when it is given)\n"
    "  --background             prints \"export NAME=value\" for the three variables and\n"
    "                           \"fake_bili_pid=<process id>\" for a shell's eval, and returns once it\n"
    "                           serves; the server goes on in the background, its request lines on\n"
    "                           the standard error stream\n"
    "  --help                   prints this and stops\n"
    "Videos: BV1tH4y1a7Q3 \"三段的歌曲合集\" (P1 440 Hz, P2 660 Hz, P3 880 Hz), \"一段的歌曲\" (550 Hz),\n"
    "\"两段的歌曲\" (330 Hz, 770 Hz); every search finds all three.\n"
    "Run the program against it (from the source folder) with\n"
    "  eval \"$(build/tests/fake_bili_runner --background)\"\n"
    "  build/bin/tesselo\n"
    "  kill $fake_bili_pid\n";

constexpr char pidVariable[] = "fake_bili_pid=";

// Serves until a stop signal. In the background it prints the lines for eval, then turns its
// standard output into its standard error.
int serve(int argc, char **argv, const QString &given, bool background)
{
    QCoreApplication app(argc, argv);
    if (!quitOnStopSignals())
        return 1;
    std::optional<QTemporaryDir> temp;
    if (given.isEmpty())
        temp.emplace();
    const QString folder = temp ? temp->path() : given;
    FakeBili bili;
    if (!bili.makeMedia(folder)) {
        std::fprintf(stderr, "cannot make the media with ffmpeg in %s\n", qPrintable(folder));
        return 1;
    }
    bili.onRequest = [](const FakeBili::Seen &seen) {
        const FakeRequest &r = seen.request;
        const QByteArray ua = r.header("User-Agent");
        std::printf("%s %s %s %s sig=%s cookie=%s referer=%s ua=%s jwt=%s\n", qPrintable(seen.host), r.method.constData(),
                    qPrintable(r.route), qPrintable(r.query.toString(QUrl::FullyDecoded)),
                    seen.sig.isEmpty() ? "-" : qPrintable(seen.sig), seen.cookie ? "yes" : "no",
                    r.header("Referer").isEmpty() ? "-" : r.header("Referer").constData(),
                    ua.isEmpty() ? "-" : (ua.startsWith("Mozilla/5.0") ? "browser" : "other"),
                    r.hasHeader("JwtUser") ? "yes" : "no");
        std::fflush(stdout);
    };
    const char *prefix = background ? "export " : "";
    std::printf("%sTESSELO_BILI_API_URL=%s\n%sTESSELO_BILI_WWW_URL=%s\n%sTESSELO_BILI_SPACE_URL=%s\n", prefix,
                qPrintable(bili.apiBase()), prefix, qPrintable(bili.wwwBase()), prefix, qPrintable(bili.spaceBase()));
    if (background)
        std::printf("%s%lld\n", pidVariable, static_cast<long long>(::getpid()));
    else
        std::printf("listening\n");
    std::fflush(stdout);
    if (background)
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
    return app.exec();
}

// Starts the server in a child and passes on its lines for eval; returns when the child serves
// (its output closes after them) or has failed.
int startInBackground(int argc, char **argv, const QString &given)
{
    int out[2];
    if (::pipe(out) != 0) {
        std::perror("fake_bili_runner: pipe");
        return 1;
    }
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fake_bili_runner: fork");
        return 1;
    }
    if (child == 0) {
        ::close(out[0]);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[1]);
        return serve(argc, argv, given, true);
    }
    ::close(out[1]);
    std::string lines;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            lines.append(buffer, size_t(n));
        else if (errno != EINTR)
            break;
    }
    ::close(out[0]);
    if (lines.find(pidVariable) != std::string::npos) {
        std::fputs(lines.c_str(), stdout);
        return 0;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) != 0 ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    const QStringList all = args;
    const bool background = args.removeAll(QStringLiteral("--background")) > 0;
    // Any other option is a mistake, not the name of a folder to make.
    if (args.size() > 1 || (!args.isEmpty() && args.constFirst().startsWith(u'-'))) {
        std::fprintf(stderr, "fake_bili_runner: unknown arguments: %s\n%s", qPrintable(all.join(u' ')), usage);
        return 2;
    }
    const QString given = args.value(0);
    return background ? startInBackground(argc, argv, given) : serve(argc, argv, given, false);
}
