// Benchmark lyric-parse: reads a lyric file as the program does — its bytes decoded
// (SrcStore::toUtf8String) and read as LRC (MyLyric_c::parseLrcStr) — against the floor of
// decoding the same bytes and cutting them into line texts. The file: 10,000 timed lines, each
// with its translation, written in reverse time order so that the reader sorts them, with the
// information tags in front. A second figure is the cost per byte of one hostile line (100 KB of
// "[a:"), against the file's cost per byte. Best of several rounds.
#include "MyLyric.h"
#include "MySrcFileOps_c.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int rounds = 9;

QByteArray makeFile()
{
    QString text = QStringLiteral("[ti:夜曲]\n[ar:周杰伦]\n[al:十一月的萧邦]\n[by:tesselo]\n[offset:0]\n");
    for (int i = 9999; i >= 0; --i)
        text += QStringLiteral("[%1:%2.%3]Line number %4 of the song, with a few words\n第 %4 行的译文，几个字\n")
                    .arg(i / 600, 2, 10, QLatin1Char('0'))
                    .arg(i / 10 % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 10 * 10, 2, 10, QLatin1Char('0'))
                    .arg(i);
    return text.toUtf8();
}

double bestMs(const std::function<void()> &run)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Decodes and reads; the number of lines read.
qsizetype readLyric(const QByteArray &bytes)
{
    return MyLyric_c::parseLrcStr(MySrcFileOps_c::toUtf8String(bytes).value_or(QString())).lrc.size();
}

} // namespace

int main()
{
    const QByteArray file = makeFile();
    qsizetype lines = 0;
    const double parseMs = bestMs([&] { lines = readLyric(file); });
    if (lines != 20000) {
        std::fprintf(stderr, "lyric-parse: read %lld lines, not 20000\n", static_cast<long long>(lines));
        return 1;
    }
    qsizetype pieces = 0;
    const double floorMs = bestMs([&] {
        const QString text = MySrcFileOps_c::toUtf8String(file).value_or(QString());
        QStringList out;
        qsizetype from = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
                if (i > from)
                    out << text.sliced(from, i - from);
                from = i + 1;
            }
        }
        pieces = out.size();
    });
    if (pieces != 20005) {
        std::fprintf(stderr, "lyric-parse: cut %lld lines, not 20005\n", static_cast<long long>(pieces));
        return 1;
    }
    std::printf("bench lyric-parse: %.2f ms; baseline decode and cut into lines: %.2f ms; ratio %.2f\n", parseMs, floorMs,
                parseMs / floorMs);

    const QByteArray hostile = QByteArray("[a:").repeated(34000);
    const double hostileMs = bestMs([&] { lines = readLyric(hostile); });
    const double perByte = hostileMs * 1e6 / double(hostile.size());
    const double filePerByte = parseMs * 1e6 / double(file.size());
    std::printf("bench lyric-parse-hostile-line: %.2f ns/byte; baseline the lyric file: %.2f ns/byte; ratio %.2f\n",
                perByte, filePerByte, perByte / filePerByte);
    return 0;
}
