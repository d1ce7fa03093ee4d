// Benchmark natural-sort: orders 100,000 file names the way the local songs are ordered
// (MyGlobalUtil_c::mergeSort with stringCompareToWithNum) against std::sort with plain `<` on the
// same names (the floor: no digit runs, no stable merge). Best of several rounds, in ms.
#include "MyGlobalUtil_c.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr int nameCount = 100000;
constexpr int rounds = 5;

// File names as a music folder holds them: artists, albums, track numbers, discs, years.
QStringList makeNames()
{
    std::mt19937 rng(20240601);   // fixed: the same names every run
    // The modulo is done unsigned, so a draw lands in 0 to n-1 and is never negative; n must be
    // above zero.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QStringList artists{QStringLiteral("周杰伦"), QStringLiteral("Artist"), QStringLiteral("The Band"),
                              QStringLiteral("陈奕迅"), QStringLiteral("Orchestra No."), QStringLiteral("DJ")};
    const QStringList words{QStringLiteral("晴天"), QStringLiteral("Track"), QStringLiteral("Live"), QStringLiteral("Remix"),
                            QStringLiteral("Intro"), QStringLiteral("第"), QStringLiteral("Symphony"), QStringLiteral("Part")};
    const QStringList exts{QStringLiteral(".mp3"), QStringLiteral(".flac"), QStringLiteral(".ogg"), QStringLiteral(".m4a")};
    QStringList names;
    names.reserve(nameCount);
    for (int i = 0; i < nameCount; ++i) {
        QString name;
        switch (pick(4)) {
        case 0:
            // Track numbers here carry no leading zeros, so names such as "Artist - Track 9" and
            // "Artist - Track 10" occur: plain `<` puts the 10 first, the natural order puts the 9
            // first.
            name = QStringLiteral("%1 - %2 %3").arg(artists[pick(artists.size())], words[pick(words.size())]).arg(pick(300));
            break;
        case 1:
            // Padded to two digits: disc draw 1 and track draw 6 give "CD2/07 Live".
            name = QStringLiteral("CD%1/%2 %3").arg(pick(4) + 1).arg(pick(30) + 1, 2, 10, QLatin1Char('0')).arg(words[pick(words.size())]);
            break;
        case 2:
            name = QStringLiteral("%1 %2 (%3)").arg(words[pick(words.size())]).arg(pick(100000)).arg(1970 + pick(55));
            break;
        default:
            name = QStringLiteral("%1%2-%3").arg(artists[pick(artists.size())]).arg(pick(1000)).arg(pick(1000));
            break;
        }
        names << name + exts[pick(exts.size())];
    }
    return names;
}

// Keeps the fastest round, since other load on the machine can only add time. The huge start value
// makes the first round's time replace it.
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

} // namespace

int main()
{
    const QStringList names = makeNames();
    auto natural = [](const QString &a, const QString &b) { return MyGlobalUtil_c::stringCompareToWithNum(a, b); };
    QStringList sorted;
    const double naturalMs = bestMs([&] { sorted = MyGlobalUtil_c::mergeSort(names, natural); });
    // Checks the last round's result outside the timed part. Comparing neighbours is enough for an
    // ordered list; a result of 0 passes, as equal names may stand side by side.
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        if (natural(sorted[i - 1], sorted[i]) > 0) {
            std::fprintf(stderr, "natural-sort: not in order at %lld\n", static_cast<long long>(i));
            return 1;
        }
    }
    QStringList plain;
    const double plainMs = bestMs([&] {
        // Each round has to start from the unsorted names, or later rounds would sort a list
        // already in order. The assignment only shares the data; the non-const begin() below then
        // detaches, so the floor's time includes copying the list.
        plain = names;
        std::sort(plain.begin(), plain.end());
    });
    std::printf("bench natural-sort: %.1f ms; baseline std::sort <: %.1f ms; ratio %.2f\n", naturalMs, plainMs,
                naturalMs / plainMs);
    return 0;
}
