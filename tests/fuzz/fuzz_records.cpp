// libFuzzer target for the record readers. The first byte of an input picks the reader (a letter
// of `kinds`, any other byte by its value), the rest is the text it reads. Besides not crashing,
// every reader must be stable: what it wrote reads back to the same record, and writing that
// again gives the same text. A picture of a cache id never resolves outside its folder.
#include "FuzzCheck.h"
#include "MyEntityJson.h"
#include "MyLocalFileConfig.h"
#include "MySrcImage.h"
#include "PlaylistEntity.h"

#include <QSet>

#include <string_view>

namespace {

constexpr char kinds[] = "avwlopisLPcn";
const QString cacheFolder = QStringLiteral("/tmp/tesselo-fuzz/image");

template <class Info>
void checkSrc(std::string_view text)
{
    const MySrc_c<Info> r1 = MySrc_c<Info>::fromUtf8(text);
    const std::string t1 = r1.toUtf8();
    const MySrc_c<Info> r2 = MySrc_c<Info>::fromUtf8(t1);
    require(r2 == r1, "reference reads back equal");
    require(r2.toUtf8() == t1, "reference text is stable");
    require(r1.toString() == QString::fromStdString(t1), "toString and toUtf8 agree");
}

void checkAudioKeys(std::string_view text)
{
    const size_t half = text.size() / 2;
    const SongAudioSrc_c a = SongAudioSrc_c::fromUtf8(text.substr(0, half));
    const SongAudioSrc_c b = SongAudioSrc_c::fromUtf8(text.substr(half));
    require(SongEntity_c::audioSrcToKey(a).size() == 32, "key is 32 hex digits");
    require(SongEntity_c::contrastAudioSrc(a, a), "a source is the same media as itself");
    require(SongEntity_c::contrastAudioSrc(a, b) == SongEntity_c::contrastAudioSrc(b, a), "same-media is symmetric");
    const bool sameKey = a.info.type == b.info.type && SongEntity_c::audioSrcMatchKey(a) == SongEntity_c::audioSrcMatchKey(b);
    require(SongEntity_c::contrastAudioSrc(a, b) == sameKey, "match key agrees with same-media");
    (void)SongEntity_c::getAudioSrcName(a);
}

void checkImage(std::string_view text)
{
    const MySrcImage_c img = MySrcImage_c::fromMySrc(MySrc_c<MySrcInfo_c>::fromUtf8(text));
    const std::optional<QUrl> uri = img.toUri();
    if (img.info.type == MySrcType_e::LocalCacheId && uri)
        require(uri->toLocalFile().startsWith(cacheFolder + u'/'), "cache id stays in its folder");
}

void checkSong(std::string_view text)
{
    const SongEntity_c r1 = SongEntity_c::fromUtf8(text);
    const std::string t1 = dumpJsonStd(r1.toJson());
    const SongEntity_c r2 = SongEntity_c::fromUtf8(t1);
    require(r2 == r1, "song reads back equal");
    require(dumpJsonStd(r2.toJson()) == t1, "song text is stable");
}

// A list read song by song from nlohmann's whole tree: what the list reader (quick or not) must give.
std::optional<QList<SongEntity_c>> referenceList(std::string_view text)
{
    try {
        const ordered_json top = myjson::parse(text);
        if (!top.is_array())
            return std::nullopt;
        QList<SongEntity_c> out;
        for (const auto &item : top)
            out << SongEntity_c::fromJson(item);
        return out;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void checkSongList(std::string_view text)
{
    const auto r1 = SongEntity_c::listFromUtf8(text);
    int deepest = 0;
    myjson::scanBrackets(text, [&deepest](size_t, int depth) {
        deepest = std::max(deepest, depth);
        return true;
    });
    if (deepest <= 32)   // far from the depth limits, which the two count differently
        require(r1 == referenceList(text), "song list reads as nlohmann reads it");
    if (!r1)
        return;
    const std::string t1 = SongEntity_c::listToUtf8(*r1);
    const auto r2 = SongEntity_c::listFromUtf8(t1);
    require(r2 && *r2 == *r1, "song list reads back equal");

    // Adding the songs with dedup never lets two songs with matching sources in, and every sid is
    // fresh.
    QList<SongEntity_c> target;
    PlaylistEntity_c::cAddSongs(target, *r1, true);
    QSet<qint64> sids;
    for (qsizetype i = 0; i < target.size(); ++i) {
        require(!sids.contains(target[i].sid), "sids are unique");
        sids.insert(target[i].sid);
        for (qsizetype j = 0; j < i; ++j)
            require(!PlaylistEntity_c::contrastSongAudio(target[i].audio, target[j].audio), "dedup holds");
    }
}

void checkPlaylist(std::string_view text)
{
    PlaylistEntity_c r1 = PlaylistEntity_c::fromUtf8(text);
    const QString t1 = r1.toJsonStr_noSong();
    const PlaylistEntity_c r2 = PlaylistEntity_c::fromJsonStr(t1);
    r1.song.clear();
    r1.songAvailable = false;
    require(r2 == r1, "playlist header reads back equal");
    require(r2.toJsonStr_noSong() == t1, "playlist header text is stable");
}

void checkLocalFileConfig(std::string_view text)
{
    const MyLocalFileConfig_c r1 = MyLocalFileConfig_c::fromJsonStr(QString::fromUtf8(text.data(), qsizetype(text.size())));
    const MyLocalFileConfig_c r2 = MyLocalFileConfig_c::fromJsonStr(r1.toString());
    require(r2 == r1, "local-file filter reads back equal");
    (void)r1.isAllow_fileEXT(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void checkSongInfo(std::string_view text)
{
    const SongInfoEntity_c r1 = SongInfoEntity_c::fromUtf8(text);
    require(SongInfoEntity_c::fromJsonStr(r1.toString()) == r1, "song info reads back equal");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    MySrcImage_c::setHooks({
        .servicePrefix = [] { return QStringLiteral("https://svc.example/"); },
        .imageCacheFolder = [] { return cacheFolder; },
        .webdavBaseUrl = [](const WebdavSrc_c &) -> std::optional<QString> { return QStringLiteral("https://dav.example/r/"); },
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t kind = fuzzKind(data[0], kinds);
    // Callers hand the readers QStrings, so the bytes reach them as valid UTF-8.
    const QByteArray utf8 = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)).toUtf8();
    const std::string_view text(utf8.constData(), size_t(utf8.size()));
    switch (kinds[kind]) {
    case 'a': checkSrc<SongAudioSrcInfo_c>(text); checkAudioKeys(text); break;
    case 'v': checkSrc<SongVideoSrcInfo_c>(text); break;
    case 'w': checkSrc<WebdavSrcInfo_c>(text); break;
    case 'l': checkSrc<LyricSrcInfo_c>(text); break;
    case 'o': checkSrc<SongAppendLyricInfo_c>(text); break;
    case 'p': checkSrc<MySrcInfo_c>(text); break;
    case 'i': checkImage(text); break;
    case 's': checkSong(text); break;
    case 'L': checkSongList(text); break;
    case 'P': checkPlaylist(text); break;
    case 'c': checkLocalFileConfig(text); break;
    case 'n': checkSongInfo(text); break;
    default: break;
    }
    return 0;
}
