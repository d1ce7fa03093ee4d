// Benchmark records-json: reads and writes the JSON of 100,000 songs (one JSON array, as a list's
// songs are stored) through SongEntity_c, against nlohmann-json parsing and dumping the same
// text (the floor: no records, no nested texts). Best of several rounds each, the two sides
// taking turns so that both meet the same load; the ratio is our time over the floor's.
#include "SongEntity.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int songCount = 100000;
constexpr int rounds = 7;

// Builds song i from i alone, so every run handles the same records. i % 4 picks the kind of
// source: half the songs get a local file, a quarter a Bili audio and video pair, a quarter a
// Webdav source.
SongEntity_c makeSong(int i)
{
    const QString n = QString::number(i);
    SongEntity_c s{.sid = i, .name = QStringLiteral("晴天 ") + n, .artist = QStringLiteral("Artist %1").arg(i % 500), .type = 101};
    // The remainders make values repeat across songs: song 2001 gets "Artist 1", "Album 1",
    // listen_num 3 and duration 182001. The LL constants keep the time sums in 64 bits.
    s.info = SongInfoEntity_c{.name = s.name, .artist = s.artist, .album = QStringLiteral("Album %1").arg(i % 2000),
                              .listen_num = i % 37, .duration = 180000 + i % 60000, .created_time = 1700000000000LL + i,
                              .lasted_time = 1700000000000LL + 2 * i, .append_time = 1710000000000LL + i};
    s.icon = MySrc_c<MySrcInfo_c>(SongEntity_c::audioSrcToKey(SongAudioSrc_c(n)), MySrcInfo_c{MySrcType_e::LocalCacheId});
    switch (i % 4) {
    case 0:
    case 1:
        s.audio << SongAudioSrc_c(QStringLiteral("/home/user/Music/周杰伦/") + n + QStringLiteral(".flac"),
                                  SongAudioSrcInfo_c{.type = MySrcType_e::Local, .size = 25000000 + i, .duration = 215000,
                                                     .quality = MyAudioQuality_e::Hifi, .hash_md5 = QString(32, u'a')});
        break;
    case 2:
        s.audio << SongAudioSrc_c(QStringLiteral("BV1xx411c7m") + n, SongAudioSrcInfo_c{.type = MySrcType_e::Bili, .addInfos = {QStringLiteral("1")}});
        s.video << SongVideoSrc_c(QStringLiteral("BV1xx411c7m") + n, SongVideoSrcInfo_c{.type = MySrcType_e::Bili, .bitrate = 1500.5,
                                                                         .height = 1080, .width = 1920, .fps = 30, .add_biliPage = 1});
        break;
    default: {
        // The inner source is turned into text first, and that text becomes the address of the
        // outer source, so these songs carry one source nested inside another.
        const WebdavSrc_c inner(QStringLiteral("3"), WebdavSrcInfo_c{.type = MySrcType_e::MyId, .path = QStringLiteral("/dav/音乐/") + n + QStringLiteral(".mp3")});
        s.audio << SongAudioSrc_c(inner.toString(), SongAudioSrcInfo_c{.type = MySrcType_e::Webdav, .size = 8000000});
        break;
    }
    }
    s.lyric = SongLyricSrc_c(n, SongAppendLyricInfo_c{.type = MySrcType_e::MyId, .offset = 0.5});
    return s;
}

double seconds(const std::function<void()> &run)
{
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main()
{
    QList<SongEntity_c> songs;
    songs.reserve(songCount);
    for (int i = 0; i < songCount; ++i)
        songs << makeSong(i);
    // Written once before the timing starts: both sides parse this same text, and it is also what
    // each round's output is compared with.
    const std::string text = SongEntity_c::listToUtf8(songs);

    bool same = true;
    // Summing the sizes uses the result of every dump, so the floor's work can't be dropped as
    // unused.
    std::size_t dumped = 0;
    double ours = 1e300, floor = 1e300;
    for (int r = 0; r < rounds; ++r) {
        ours = std::min(ours, seconds([&] {
            const auto list = SongEntity_c::listFromUtf8(text);
            // The list is tested before it is dereferenced, so a failed read clears `same` instead
            // of crashing. The comparison with the text is part of our measured time. One mismatch
            // keeps `same` false for the remaining rounds.
            same = same && list && SongEntity_c::listToUtf8(*list) == text;
        }));
        floor = std::min(floor, seconds([&] { dumped += nlohmann::json::parse(text).dump().size(); }));
    }
    // Checked before anything is printed, so a failed round trip yields no figure, only the error
    // and exit code 1.
    if (!same || dumped == 0) {
        std::fprintf(stderr, "records-json: the songs did not read back to the same text\n");
        return 1;
    }
    std::printf("bench records-json: %.0f ms; baseline nlohmann-json parse+dump: %.0f ms; ratio %.2f\n", ours * 1000,
                floor * 1000, ours / floor);
    return 0;
}
