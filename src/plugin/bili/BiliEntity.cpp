/*
 * Turns the site's JSON answers into video, part, season and audio records, and those records into
 * songs. The bilijson readers do the typed access: absent or null members give defaults, wrong
 * types throw BiliJsonError, and the fromJson methods let that exception pass to their caller.
 * Times of videos and parts are converted to milliseconds while reading, so the later steps only
 * copy them. The song methods all end in biliSong, which fills the fields common to each song;
 * they differ in which record supplies title, cover, length and page.
 */
#include "BiliEntity.h"

#include <cmath>

namespace bilijson {

namespace {

// It never returns, which is why integer can end in a call to it without a return statement.
[[noreturn]] void wrongType(const char *key, const char *expected, const ordered_json &value)
{
    throw BiliJsonError(QStringLiteral("member \"%1\" is %2, not %3")
                            .arg(QString::fromLatin1(key), QString::fromLatin1(value.type_name()), QString::fromLatin1(expected)));
}

} // namespace

// The result points into obj, so it is valid only while obj lives unchanged. A value that is not
// an object counts as having no members, so the typed readers then give their fallbacks instead of
// throwing.
const ordered_json *member(const ordered_json &obj, const char *key)
{
    if (!obj.is_object())
        return nullptr;
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

qint64 integer(const ordered_json &obj, const char *key, qint64 fallback)
{
    const ordered_json *v = member(obj, key);
    if (!v)
        return fallback;
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // The bound lies just below the largest qint64 (about 9.22e18), which keeps the cast
        // defined; NaN and infinity are refused for the same reason. The cast cuts towards zero:
        // 12.9 gives 12 and -12.9 gives -12.
        if (!std::isfinite(d) || std::abs(d) > 9.0e18)
            wrongType(key, "an integer", *v);
        return qint64(d);
    }
    wrongType(key, "an integer", *v);
}

QString text(const ordered_json &obj, const char *key, const QString &fallback)
{
    const ordered_json *v = member(obj, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        wrongType(key, "a text", *v);
    return fromStd(v->get<std::string>());
}

const ordered_json *object(const ordered_json &obj, const char *key)
{
    const ordered_json *v = member(obj, key);
    if (v && !v->is_object())
        wrongType(key, "an object", *v);
    return v;
}

const ordered_json *list(const ordered_json &obj, const char *key)
{
    const ordered_json *v = member(obj, key);
    if (v && !v->is_array())
        wrongType(key, "a list", *v);
    return v;
}

} // namespace bilijson

using namespace bilijson;

MySrcImage_c biliCover(const QString &address, bool present)
{
    return MySrcImage_c(address, MySrcInfo_c{present ? MySrcType_e::Bili : MySrcType_e::Undefined});
}

namespace {

MySrcImage_c coverOf(const ordered_json &obj, const char *key)
{
    // Only an absent or null member makes the cover Undefined; an empty text still gives kind Bili
    // with an empty address.
    const bool present = member(obj, key) != nullptr;
    return biliCover(text(obj, key), present);
}

} // namespace

BiliVideoInfoPagesItem_c BiliVideoInfoPagesItem_c::fromJson(const ordered_json &obj)
{
    BiliVideoInfoPagesItem_c item;
    item.duration = integer(obj, "duration", 0) * 1000;
    item.cover = coverOf(obj, "first_frame");
    item.part = text(obj, "part");
    item.page = integer(obj, "page", 0);
    return item;
}

BiliVideoInfoEntity_c BiliVideoInfoEntity_c::fromJson(const ordered_json &data)
{
    // Without this check a list or a number would be read as a video made of defaults, since
    // member finds nothing in it.
    if (!data.is_object())
        throw BiliJsonError(QStringLiteral("the video is not an object"));
    BiliVideoInfoEntity_c v;
    v.avid = integer(data, "avid", -1);
    v.bvid = text(data, "bvid");
    v.title = text(data, "title");
    if (const ordered_json *owner = object(data, "owner"))
        v.own = text(*owner, "name");
    v.cover = coverOf(data, "pic");
    v.playNum = integer(data, "play", 0);
    v.duration = integer(data, "duration", 0) * 1000;
    v.created_time = integer(data, "pubdate", 0) * 1000;
    // A "pages" of another type is ignored here, because member does not check types as list does.
    // A wrongly typed field inside one part still throws and ends the reading of the whole video.
    if (const ordered_json *pages = member(data, "pages"); pages && pages->is_array())
        for (const ordered_json &item : *pages)
            v.pages << BiliVideoInfoPagesItem_c::fromJson(item);

    const ordered_json *ugc = member(data, "ugc_season");
    if (!ugc || !ugc->is_object())
        return v;
    auto season = std::make_shared<BiliUpFolderEntity_c>();
    season->type = BiliUpFolderType_e::Season;
    const ordered_json *seasonId = member(*ugc, "id");
    // The id is checked by hand because integer would quietly turn a missing one into -1. The
    // exception gives up the whole video, not just its season.
    if (!seasonId)
        throw BiliJsonError(QStringLiteral("the season has no id"));
    season->id = integer(*ugc, "id", -1);
    season->mid = integer(*ugc, "mid", -1);
    season->name = text(*ugc, "title");
    season->total = integer(*ugc, "ep_count", 0);
    const ordered_json *sections = member(*ugc, "sections");
    if (sections && sections->is_array()) {
        for (const ordered_json &section : *sections) {
            const ordered_json *episodes = member(section, "episodes");
            if (!episodes || !episodes->is_array())
                continue;
            for (const ordered_json &episode : *episodes) {
                const ordered_json *arc = member(episode, "arc");
                if (!arc || !arc->is_object())
                    continue;
                BiliVideoInfoEntity_c e;
                e.attr = integer(*arc, "state", 0);
                e.avid = integer(episode, "aid", -1);
                e.bvid = text(episode, "bvid");
                e.title = text(episode, "title");
                e.own = v.own;
                // An episode without its own picture takes the cover of the video being read.
                e.cover = member(*arc, "pic") ? biliCover(text(*arc, "pic")) : v.cover;
                e.playNum = integer(data, "play", 0);
                e.duration = integer(*arc, "duration", 0) * 1000;
                e.created_time = integer(*arc, "ctime", 0) * 1000;
                if (const ordered_json *page = member(episode, "page"); page && page->is_object()) {
                    BiliVideoInfoPagesItem_c part;
                    part.part = text(*page, "part");
                    // The empty cover makes getList and partToSong fall back to the cover of the
                    // episode itself.
                    part.cover = biliCover(QString(), false);
                    part.duration = integer(*page, "duration", 0) * 1000;
                    part.page = integer(*page, "page", 1);
                    e.pages << part;
                }
                season->videos << e;
            }
        }
    }
    v.season = std::move(season);
    return v;
}

QList<BiliVideoInfoEntity_c> BiliVideoInfoEntity_c::getList() const
{
    QList<BiliVideoInfoEntity_c> out;
    // Parts come first, then episodes: 3 parts and a season of 5 videos give 8 entries. Each part
    // entry keeps the video's bvid and holds just its own part, so songOf finds the right page
    // number as the first part's. The season is not copied into it.
    for (const BiliVideoInfoPagesItem_c &part : pages) {
        BiliVideoInfoEntity_c e;
        e.attr = attr;
        e.avid = avid;
        e.bvid = bvid;
        e.own = own;
        e.created_time = created_time;
        e.title = part.part;
        e.cover = part.cover.src.isEmpty() ? cover : part.cover;
        e.duration = part.duration;
        e.playNum = 0;
        e.pages = {part};
        out << e;
    }
    if (season)
        out += season->videos;
    return out;
}

namespace {

// The source is the bvid plus the page number as text in addInfos, so two parts of one video
// differ in their source only by that item.
SongEntity_c biliSong(const QString &bvid, qint64 page, const QString &name, const QString &artist,
                      const MySrcImage_c &cover, qint64 duration, qint64 createdTime, bool forList)
{
    SongAudioSrc_c source(bvid);
    source.info.type = MySrcType_e::Bili;
    source.info.size = -1;
    source.info.duration = duration;
    source.info.quality = MyAudioQuality_e::Undefined;
    source.info.addInfos = {QString::number(page)};
    SongEntity_c song;
    song.name = name;
    song.artist = artist;
    song.type = 200;
    song.icon = cover.toMySrc();
    song.audio = {source};
    song.info.name = name;
    song.info.artist = artist;
    song.info.listen_num = 0;
    song.info.duration = duration;
    song.info.created_time = createdTime;
    if (forList)
        song.info.lasted_time = createdTime;
    return song;
}

} // namespace

SongEntity_c BiliVideoInfoEntity_c::toSong(bool forList) const
{
    // The page is 1 whatever the parts say, while the title and length are those of the whole
    // video.
    return biliSong(bvid, 1, title, own, cover, duration, created_time, forList);
}

SongEntity_c BiliVideoInfoEntity_c::partToSong(const BiliVideoInfoPagesItem_c &part, bool forList) const
{
    return biliSong(bvid, part.page, part.part, own, part.cover.src.isEmpty() ? cover : part.cover, part.duration,
                    created_time, forList);
}

SongEntity_c BiliImportSong_c::songOf(BiliImportFlow_e flow, const BiliVideoInfoEntity_c &e, const BiliVideoInfoEntity_c *video,
                                      const BiliVideoInfoPagesItem_c *part)
{
    // An entry without parts, such as a search result, counts as page 1. An entry that getList
    // made for part 3 has that part as its only one, so firstPage is 3.
    const BiliVideoInfoPagesItem_c *first = e.pages.isEmpty() ? nullptr : &e.pages.first();
    const qint64 firstPage = first ? first->page : 1;
    switch (flow) {
    case BiliImportFlow_e::OneVideo:
        return biliSong(e.bvid, firstPage, e.title, video ? video->own : e.own, e.cover, e.duration,
                        video ? video->created_time : e.created_time, false);
    case BiliImportFlow_e::SeveralVideos: {
        if (!part)
            return biliSong(e.bvid, firstPage, e.title, e.own, e.cover, e.duration, e.created_time, false);
        // The picture of a single part is passed over in favour of the video's cover; with two or
        // more parts, the chosen part's picture wins if it has one.
        const bool ownCover = e.pages.size() > 1 && !part->cover.src.isEmpty();
        return biliSong(e.bvid, part->page, part->part, e.own, ownCover ? part->cover : e.cover, part->duration, e.created_time,
                        false);
    }
    case BiliImportFlow_e::StarFolder:
        // Title, cover and length come from the first part here, so a reader that feeds this flow
        // has to fill them in the part as well as in the video.
        return biliSong(e.bvid, firstPage, first ? first->part : e.title, e.own, first ? first->cover : e.cover,
                        first ? first->duration : e.duration, e.created_time, false);
    case BiliImportFlow_e::Uploader:
        return biliSong(e.bvid, firstPage, e.title, e.own, e.cover, e.duration, e.created_time, false);
    }
    // Reached only for a value outside the enum; it gives a default song.
    return {};
}

BiliAudioInfoEntity_c BiliAudioInfoEntity_c::fromJson(const ordered_json &data)
{
    if (!data.is_object())
        throw BiliJsonError(QStringLiteral("the song is not an object"));
    BiliAudioInfoEntity_c a;
    a.uname = text(data, "uname");
    a.title = text(data, "title");
    // Both times stay in seconds, so nothing is multiplied by 1000 as it is for videos.
    a.duration = integer(data, "duration", 0);
    a.passtime = integer(data, "passtime", 0);
    a.cover = biliCover(text(data, "cover"));
    return a;
}
