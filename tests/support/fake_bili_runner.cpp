// Serves the fake Bilibili (FakeBili) on 127.0.0.1, to run the program against it:
//
//   fake_bili_runner [media folder]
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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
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
