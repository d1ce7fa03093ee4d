// Serves the fake Bilibili (FakeBili) on 127.0.0.1, to run the program against it:
//
//   fake_bili_runner [media folder]
//   fake_bili_runner --help              (prints the usage and stops)
//   eval "$(fake_bili_runner | head -3)"   # or copy the three lines it prints first
//   TESSELO_BILI_API_URL=… TESSELO_BILI_WWW_URL=… TESSELO_BILI_SPACE_URL=… build/bin/tesselo
//
// It makes the media (a tone per part) in the folder given (a temporary one by default), prints
// the three variables as NAME=value lines, then "listening", then one line per request: host,
// method, route, query, sig= (ok, bad (why), or - for unsigned routes), cookie= (yes/no; never a
// value), referer=, ua= (browser/other) and jwt= (yes/no), until it is stopped.
//
// It knows three videos: "三段的歌曲合集" (BV1tH4y1a7Q3: P1 440 Hz, P2 660 Hz, P3 880 Hz),
// "一段的歌曲" (550 Hz) and "两段的歌曲" (330 Hz, 770 Hz); every search finds all three.
#include "FakeBili.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr char usage[] =
    "usage: fake_bili_runner [media folder]\n"
    "Serves the fake Bilibili on 127.0.0.1 (ports the system picks) until it is stopped. It makes a\n"
    "tone for each part of its videos in the media folder (a temporary one by default), prints\n"
    "TESSELO_BILI_API_URL=..., TESSELO_BILI_WWW_URL=... and TESSELO_BILI_SPACE_URL=..., then\n"
    "\"listening\", then one line per request it gets.\n"
    "  media folder             where the media are made (kept when it is given)\n"
    "  --help                   prints this and stops\n"
    "Videos: BV1tH4y1a7Q3 \"三段的歌曲合集\" (P1 440 Hz, P2 660 Hz, P3 880 Hz), \"一段的歌曲\" (550 Hz),\n"
    "\"两段的歌曲\" (330 Hz, 770 Hz); every search finds all three.\n"
    "Run the program against it with\n"
    "  eval \"$(fake_bili_runner | head -3)\"\n"
    "  TESSELO_BILI_API_URL=... TESSELO_BILI_WWW_URL=... TESSELO_BILI_SPACE_URL=... build/bin/tesselo\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Any other option is a mistake, not the name of a folder to make.
    if (args.size() > 1 || (!args.isEmpty() && args.constFirst().startsWith(u'-'))) {
        std::fprintf(stderr, "fake_bili_runner: unknown arguments: %s\n%s", qPrintable(args.join(u' ')), usage);
        return 2;
    }
    QTemporaryDir temp;
    const QString folder = args.isEmpty() ? temp.path() : args.constFirst();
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
    std::printf("TESSELO_BILI_API_URL=%s\nTESSELO_BILI_WWW_URL=%s\nTESSELO_BILI_SPACE_URL=%s\nlistening\n",
                qPrintable(bili.apiBase()), qPrintable(bili.wwwBase()), qPrintable(bili.spaceBase()));
    std::fflush(stdout);
    return app.exec();
}
