// Benchmark lyric-follow: the lyric store following a playing position at 60 ticks a second
// through a lyric of 10,000 lines (one every 60 ms, every other one with a translation),
// from the first second to the last: the whole run of ticks (LyricStore::set_slrcIndex_byTime,
// the line moving about every fourth tick), against the floor of std::upper_bound over the
// lines' times for each tick. The store runs as in the program, its scroll controller with no
// view attached (a hidden lyric view). Best of several rounds, in nanoseconds per tick.
#include "LyricStore.h"
#include "MyLyric.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int lineCount = 10000;
constexpr int rounds = 7;

double bestNs(const std::function<void()> &run, int ticks)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
    }
    return best / ticks;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    LyricSrcEntity_c text;
    std::vector<double> times;
    for (int i = 0; i < lineCount; ++i) {
        const double t = 1 + i * 0.06;
        text.lrc << LyricSrcItemEntity_c{t, QStringLiteral("line %1").arg(i)};
        times.push_back(t);
        if (i % 2 == 0)
            text.lrc << LyricSrcItemEntity_c{-1, QStringLiteral("translation %1").arg(i)};
    }
    LyricStore store;
    store.set_slrc_bySrc(text);
    const double end = 1 + lineCount * 0.06;
    const int ticks = int(end * 60);

    int moved = 0;
    QObject::connect(&store, &LyricStore::slrcShowIndexChanged, &store, [&moved] { ++moved; });
    const double oursNs = bestNs([&] {
        store.set_slrcIndex(-1);
        for (int k = 0; k < ticks; ++k)
            store.set_slrcIndex_byTime(k / 60.0);
    }, ticks);
    if (store.slrcIndex() != int(text.lrc.size()) - 1 || moved == 0) {
        std::fprintf(stderr, "lyric-follow: ended at line %d of %lld\n", store.slrcIndex(), static_cast<long long>(text.lrc.size()));
        return 1;
    }
    long long sink = 0;
    const double floorNs = bestNs([&] {
        for (int k = 0; k < ticks; ++k)
            sink += std::upper_bound(times.cbegin(), times.cend(), k / 60.0) - times.cbegin();
    }, ticks);
    std::fprintf(stderr, "lyric-follow: %d ticks, checksum %lld\n", ticks, sink);
    std::printf("bench lyric-follow: %.1f ns/tick; baseline std::upper_bound over the times: %.1f ns/tick; ratio %.2f\n",
                oursNs, floorNs, oursNs / floorNs);
    return 0;
}
