// The readers of the Bilibili client. Each asks one endpoint (some page by page) and turns the
// answer into the records of BiliEntity.h.
//
// A good answer has status 200 and a JSON body whose "data" is not null. A single record whose
// members have the wrong JSON types gives nothing; an item of a list with such a member is left
// out; both are logged.
//
// Paged readers wait before every page (the first too): pageWaitShort for the collection list, the
// uploads and the favourite folders, pageWaitLong for a season's or a series' videos. The
// collection, season and series loops stop at a page that adds nothing and after ⌈total ÷ page
// size⌉ pages, so an answer whose total never comes true cannot keep them asking; the uploads
// stop after 10 pages of 30.
#include "MyBiliPlugin.h"

#include "MyBiliUrl_e.h"
#include "MyNet_c.h"
#include "MyPopup.h"

#include <QCoroTimer>
#include <QRegularExpression>

using namespace bilijson;

namespace {

qint64 pagesFor(qint64 total, qint64 pageSize) { return total <= 0 ? 0 : (total + pageSize - 1) / pageSize; }

// Runs `read` over each item of a list, leaving out (and logging) an item it cannot read.
template <typename T, typename F>
void readItems(const ordered_json *items, QList<T> &out, const QString &what, F read)
{
    if (!items || !items->is_array())
        return;
    for (const ordered_json &item : *items) {
        try {
            if (std::optional<T> v = read(item))
                out << std::move(*v);
        } catch (const std::exception &e) {
            MyBiliPlugin_c::mylog().warning(MyLogItem(QStringLiteral("Bilibili item skipped"),
                                                      QStringList{what, QString::fromUtf8(e.what())}));
        }
    }
}

// A video of the season, series and uploads readers, with its one part.
BiliVideoInfoEntity_c listedVideo(qint64 attr, qint64 avid, QString bvid, QString title, QString own, MySrcImage_c cover,
                                  qint64 duration, qint64 createdTime, qint64 partPage)
{
    BiliVideoInfoEntity_c v;
    v.attr = attr;
    v.avid = avid;
    v.bvid = std::move(bvid);
    v.title = std::move(title);
    v.own = std::move(own);
    v.cover = std::move(cover);
    v.duration = duration;
    v.created_time = createdTime;
    v.playNum = 0;
    BiliVideoInfoPagesItem_c part;
    part.duration = 0;
    part.cover = v.cover;
    part.part = v.title;
    part.page = partPage;
    v.pages = {part};
    return v;
}

} // namespace

QCoro::Task<std::optional<BiliVideoInfoEntity_c>> MyBiliPlugin_c::getBiliVideoInfo(QString bvid)
{
    MyQuery query{{QStringLiteral("bvid"), bvid}};
    const MyNetResp resp = co_await get(MyBiliUrl_e::apiUrl(QStringLiteral("/x/web-interface/view")), MyBiliHeaders_e::WWW,
                                        std::move(query));
    const std::optional<ordered_json> body = goodBody(resp, QStringLiteral("getBiliVideoInfo"));
    if (!body)
        co_return std::nullopt;
    try {
        co_return BiliVideoInfoEntity_c::fromJson(*member(*body, "data"));
    } catch (const std::exception &e) {
        logBadAnswer(QStringLiteral("getBiliVideoInfo ") + bvid, QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<BiliAudioInfoEntity_c>> MyBiliPlugin_c::getBiliAudioInfo(QString auid)
{
    const auto isAsciiLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (auid.size() >= 2 && isAsciiLetter(auid[0]) && isAsciiLetter(auid[1]))
        auid = auid.mid(2);
    MyQuery query{{QStringLiteral("sid"), auid}};
    const MyNetResp resp = co_await get(MyBiliUrl_e::wwwUrl(QStringLiteral("/audio/music-service-c/web/song/info")),
                                        MyBiliHeaders_e::WWW, std::move(query));
    const std::optional<ordered_json> body = goodBody(resp, QStringLiteral("getBiliAudioInfo"));
    if (!body)
        co_return std::nullopt;
    try {
        co_return BiliAudioInfoEntity_c::fromJson(*member(*body, "data"));
    } catch (const std::exception &e) {
        logBadAnswer(QStringLiteral("getBiliAudioInfo ") + auid, QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

qint64 MyBiliPlugin_c::parseSearchDuration(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const QStringList parts = text.split(u':');
    qint64 seconds = 0, factor = 1;
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        bool ok = false;
        const qint64 n = parts[i].toLongLong(&ok);
        if (ok)
            seconds += n * factor;
        factor *= 60;
    }
    return seconds * 1000;
}

BiliVideoInfoEntity_c MyBiliPlugin_c::searchItemFromJson(const ordered_json &item)
{
    if (!item.is_object())
        throw BiliJsonError(QStringLiteral("a search result is not an object"));
    static const QRegularExpression highlight(QStringLiteral("<em class=\"keyword\">|</em>"));
    BiliVideoInfoEntity_c v;
    QString pic = text(item, "pic");
    if (pic.startsWith(QLatin1String("//")))   // scheme-relative: the scheme of the host that answered
        pic = QUrl(MyBiliUrl_e::api()).scheme() + u':' + pic;
    v.cover = biliCover(pic);
    v.title = text(item, "title").remove(highlight);
    v.avid = integer(item, "aid", -1);
    v.bvid = text(item, "bvid");
    v.own = text(item, "author");
    v.playNum = integer(item, "play", 0);
    v.duration = parseSearchDuration(text(item, "duration"));
    const qint64 pubdate = integer(item, "pubdate", 0);
    v.created_time = (member(item, "pubdate") ? pubdate : integer(item, "senddate", 0)) * 1000;
    v.attr = 0;
    return v;
}

QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> MyBiliPlugin_c::searchType(QString keyword)
{
    if (!co_await cookie.flushCookies())
        co_return std::nullopt;
    WbiParams params{{QStringLiteral("keyword"), WbiValue(keyword)},
                     {QStringLiteral("search_type"), WbiValue(QStringLiteral("video"))},
                     {QStringLiteral("page"), WbiValue(qint64(1))}};
    const std::optional<QString> query = co_await encodeWbiQuery(params);
    if (!query)
        co_return std::nullopt;
    MyHeaderMap header;
    if (const std::optional<QString> cookies = cookie.getString())
        header.insert(QStringLiteral("Cookie"), *cookies);
    const MyNetResp resp = co_await get(MyBiliUrl_e::apiUrl(QStringLiteral("/x/web-interface/search/type?")) + *query,
                                        MyBiliHeaders_e::WWW, MyQuery(), std::move(header));
    const std::optional<ordered_json> body = jsonBody(resp);
    if (!body || !body->is_object())
        co_return std::nullopt;
    try {
        if (integer(*body, "code", -1) != 0)
            co_return std::nullopt;
        const ordered_json *data = object(*body, "data");
        const ordered_json *result = data ? list(*data, "result") : nullptr;
        if (!result)
            co_return std::nullopt;
        QList<BiliVideoInfoEntity_c> found;
        readItems<BiliVideoInfoEntity_c>(result, found, QStringLiteral("searchType"),
                                         [](const ordered_json &item) { return std::optional(searchItemFromJson(item)); });
        co_return found;
    } catch (const std::exception &e) {
        logBadAnswer(QStringLiteral("searchType"), QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<MyNetResp>> MyBiliPlugin_c::signedGet(QString url, WbiParams params, MyBiliHeaders_e headers)
{
    const std::optional<QString> query = co_await encodeWbiQuery(params);
    if (!query)
        co_return std::nullopt;
    co_return co_await get(url + u'?' + *query, headers);
}

QCoro::Task<std::optional<BiliUpInfoEntity_c>> MyBiliPlugin_c::getBiliUpInfo(qint64 mid)
{
    if (mid < 0)
        co_return std::nullopt;
    WbiParams params{{QStringLiteral("mid"), WbiValue(mid)}};
    const std::optional<MyNetResp> resp = co_await signedGet(MyBiliUrl_e::apiUrl(QStringLiteral("/x/space/wbi/acc/info")),
                                                             std::move(params),
                                                             MyBiliHeaders_e::Space);
    if (!resp)
        co_return std::nullopt;
    const std::optional<ordered_json> body = goodBody(*resp, QStringLiteral("getBiliUpInfo"));
    if (!body)
        co_return std::nullopt;
    try {
        const ordered_json &data = *member(*body, "data");
        co_return BiliUpInfoEntity_c{integer(data, "mid", mid), text(data, "name")};
    } catch (const std::exception &e) {
        logBadAnswer(QStringLiteral("getBiliUpInfo"), QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QList<BiliUpFolderEntity_c>>> MyBiliPlugin_c::getBiliUpFolderlist(qint64 mid)
{
    if (mid < 0)
        co_return std::nullopt;
    constexpr qint64 pageSize = 20;
    QList<BiliUpFolderEntity_c> folders;
    std::optional<qint64> total;
    for (qint64 page = 1; !total || page <= pagesFor(*total, pageSize); ++page) {
        co_await QCoro::sleepFor(pageWaitShort);
        MyQuery query{{QStringLiteral("mid"), QString::number(mid)},
                      {QStringLiteral("page_num"), QString::number(page)},
                      {QStringLiteral("page_size"), QString::number(pageSize)}};
        const MyNetResp resp = co_await get(MyBiliUrl_e::apiUrl(QStringLiteral("/x/polymer/space/seasons_series_list")),
                                            MyBiliHeaders_e::Space,
                                            std::move(query));
        const std::optional<ordered_json> body = goodBody(resp, QStringLiteral("getBiliUpFolderlist"));
        if (!body) {
            if (page == 1)
                co_return std::nullopt;   // nothing read: a failure, not an uploader without folders
            break;
        }
        const ordered_json &data = *member(*body, "data");
        const qsizetype before = folders.size();
        bool unreadable = false;
        try {
            const ordered_json *lists = object(data, "items_lists");
            if (!total) {
                const ordered_json *pageInfo = lists ? object(*lists, "page") : nullptr;
                total = pageInfo ? integer(*pageInfo, "total", 0) : 0;
                if (*total < 1)
                    break;
            }
            if (!lists)
                break;
            // A folder listed already (a page repeating an earlier one) adds nothing.
            const auto folderOf = [&folders](BiliUpFolderType_e type, const char *idKey) {
                return [type, idKey, &folders](const ordered_json &item) -> std::optional<BiliUpFolderEntity_c> {
                    const ordered_json *meta = member(item, "meta");
                    if (!meta || !meta->is_object())
                        return std::nullopt;
                    BiliUpFolderEntity_c f;
                    f.type = type;
                    f.id = integer(*meta, idKey, -1);
                    for (const BiliUpFolderEntity_c &known : std::as_const(folders))
                        if (known.type == f.type && known.id == f.id)
                            return std::nullopt;
                    f.mid = integer(*meta, "mid", -1);
                    f.total = integer(*meta, "total", 0);
                    f.name = text(*meta, "name");
                    return f;
                };
            };
            readItems<BiliUpFolderEntity_c>(list(*lists, "series_list"), folders, QStringLiteral("series_list"),
                                            folderOf(BiliUpFolderType_e::Series, "series_id"));
            readItems<BiliUpFolderEntity_c>(list(*lists, "seasons_list"), folders, QStringLiteral("seasons_list"),
                                            folderOf(BiliUpFolderType_e::Season, "season_id"));
        } catch (const std::exception &e) {
            logBadAnswer(QStringLiteral("getBiliUpFolderlist"), QString::fromUtf8(e.what()));
            unreadable = true;
        }
        if (unreadable && page == 1)
            co_return std::nullopt;
        if (unreadable || folders.size() >= *total || folders.size() == before)
            break;
    }
    co_return folders;
}

QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> MyBiliPlugin_c::folderVideos(BiliUpInfoEntity_c up,
                                                                                       qint64 folderId, bool season)
{
    if (folderId < 0 || up.mid < 0)
        co_return std::nullopt;
    constexpr qint64 pageSize = 30;
    QList<BiliVideoInfoEntity_c> videos;
    std::optional<qint64> total;
    const QString what = season ? QStringLiteral("getBiliUpFolderSeasonVideoContent")
                                : QStringLiteral("getBiliUpFolderSeriesVodeoContent");
    for (qint64 page = 1; !total || page <= pagesFor(*total, pageSize); ++page) {
        co_await QCoro::sleepFor(pageWaitLong);
        WbiParams params;
        QString url;
        if (season) {
            url = MyBiliUrl_e::apiUrl(QStringLiteral("/x/polymer/space/seasons_archives_list"));
            params = {{QStringLiteral("mid"), WbiValue(up.mid)},
                      {QStringLiteral("season_id"), WbiValue(folderId)},
                      {QStringLiteral("page_num"), WbiValue(page)},
                      {QStringLiteral("page_size"), WbiValue(pageSize)},
                      {QStringLiteral("sort_reverse"), WbiValue(false)}};
        } else {
            url = MyBiliUrl_e::apiUrl(QStringLiteral("/x/series/archives"));
            params = {{QStringLiteral("mid"), WbiValue(up.mid)},
                      {QStringLiteral("series_id"), WbiValue(folderId)},
                      {QStringLiteral("pn"), WbiValue(page)},
                      {QStringLiteral("ps"), WbiValue(pageSize)},
                      {QStringLiteral("only_normal"), WbiValue(true)},
                      {QStringLiteral("sort"), WbiValue(QStringLiteral("desc"))}};
        }
        const std::optional<MyNetResp> resp = co_await signedGet(url, std::move(params), MyBiliHeaders_e::Space);
        if (!resp) {
            if (season)
                co_return std::nullopt;   // signing failed: the season reader gives nothing
            break;
        }
        const std::optional<ordered_json> body = jsonBody(*resp);
        if (!body)
            break;
        const ordered_json *data = member(*body, "data");
        const qsizetype before = videos.size();
        try {
            if (!total) {
                const ordered_json *pageInfo = data ? object(*data, "page") : nullptr;
                if (!pageInfo || !member(*pageInfo, "total"))
                    break;
                total = integer(*pageInfo, "total", 0);
            }
            readItems<BiliVideoInfoEntity_c>(data ? list(*data, "archives") : nullptr, videos, what,
                                             [&up](const ordered_json &item) -> std::optional<BiliVideoInfoEntity_c> {
                                                 if (!item.is_object())
                                                     throw BiliJsonError(QStringLiteral("an archive is not an object"));
                                                 return listedVideo(integer(item, "state", 0), integer(item, "aid", -1),
                                                                    text(item, "bvid"), text(item, "title"), up.name,
                                                                    biliCover(text(item, "pic")),
                                                                    integer(item, "duration", 0) * 1000,
                                                                    integer(item, "ctime", 0) * 1000, 1);
                                             });
        } catch (const std::exception &e) {
            logBadAnswer(what, QString::fromUtf8(e.what()));
            break;
        }
        if (videos.size() >= *total)
            co_return videos;
        if (videos.size() == before)
            break;
    }
    if (!total)
        co_return std::nullopt;
    co_return videos;
}

QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> MyBiliPlugin_c::getBiliUpFolderSeasonVideoContent(
    BiliUpInfoEntity_c up, qint64 seasonId)
{
    co_return co_await folderVideos(std::move(up), seasonId, true);
}

QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> MyBiliPlugin_c::getBiliUpFolderSeriesVodeoContent(
    BiliUpInfoEntity_c up, qint64 seriesId)
{
    co_return co_await folderVideos(std::move(up), seriesId, false);
}

QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> MyBiliPlugin_c::getBiliUpCreatedVideos(qint64 mid)
{
    if (mid < 0)
        co_return std::nullopt;
    QList<BiliVideoInfoEntity_c> videos;
    std::optional<qint64> count;
    for (qint64 page = 1; page <= 10; ++page) {
        co_await QCoro::sleepFor(pageWaitShort);
        WbiParams params{{QStringLiteral("mid"), WbiValue(mid)},
                         {QStringLiteral("ps"), WbiValue(qint64(30))},
                         {QStringLiteral("pn"), WbiValue(page)},
                         {QStringLiteral("order"), WbiValue(QStringLiteral("pubdate"))},
                         {QStringLiteral("platform"), WbiValue(QStringLiteral("web"))}};
        const std::optional<MyNetResp> resp = co_await signedGet(MyBiliUrl_e::apiUrl(QStringLiteral("/x/space/wbi/arc/search")),
                                                                 std::move(params), MyBiliHeaders_e::WWW);
        if (!resp)
            break;
        const std::optional<ordered_json> body = jsonBody(*resp);
        if (!body)
            break;
        const ordered_json *data = member(*body, "data");
        try {
            if (!count) {
                const ordered_json *pageInfo = data ? object(*data, "page") : nullptr;
                if (!pageInfo || !member(*pageInfo, "count"))
                    break;
                count = integer(*pageInfo, "count", 0);
            }
            const ordered_json *listObj = data ? object(*data, "list") : nullptr;
            readItems<BiliVideoInfoEntity_c>(listObj ? list(*listObj, "vlist") : nullptr, videos,
                                             QStringLiteral("getBiliUpCreatedVideos"),
                                             [](const ordered_json &item) -> std::optional<BiliVideoInfoEntity_c> {
                                                 if (!item.is_object())
                                                     throw BiliJsonError(QStringLiteral("an upload is not an object"));
                                                 return listedVideo(integer(item, "attribute", 0), integer(item, "aid", -1),
                                                                    text(item, "bvid"), text(item, "title"),
                                                                    text(item, "author"), biliCover(text(item, "pic")), 0,
                                                                    integer(item, "created", 0) * 1000, 1);
                                             });
        } catch (const std::exception &e) {
            logBadAnswer(QStringLiteral("getBiliUpCreatedVideos"), QString::fromUtf8(e.what()));
            break;
        }
        if (videos.size() >= *count)
            co_return videos;
    }
    if (!count)
        co_return std::nullopt;
    co_return videos;
}

QCoro::Task<std::optional<QList<BiliStarFolderEntity_c>>> MyBiliPlugin_c::getBiliUserStarListInfo(QString mid)
{
    MyQuery query{{QStringLiteral("up_mid"), mid}};
    const MyNetResp resp = co_await get(MyBiliUrl_e::apiUrl(QStringLiteral("/x/v3/fav/folder/created/list-all")),
                                        MyBiliHeaders_e::Space, std::move(query));
    const std::optional<ordered_json> body = goodBody(resp, QStringLiteral("getBiliUserStarListInfo"));
    if (!body)
        co_return std::nullopt;
    try {
        const ordered_json &data = *member(*body, "data");
        const qint64 count = integer(data, "count", 0);
        const ordered_json *items = list(data, "list");
        QList<BiliStarFolderEntity_c> folders;
        if (items) {
            ordered_json first = ordered_json::array();
            for (qint64 i = 0; i < count && i < qint64(items->size()); ++i)
                first.push_back((*items)[size_t(i)]);
            readItems<BiliStarFolderEntity_c>(&first, folders, QStringLiteral("getBiliUserStarListInfo"),
                                              [](const ordered_json &item) -> std::optional<BiliStarFolderEntity_c> {
                                                  if (!item.is_object())
                                                      throw BiliJsonError(QStringLiteral("a folder is not an object"));
                                                  return BiliStarFolderEntity_c{integer(item, "id", -1),
                                                                                integer(item, "media_count", 0),
                                                                                text(item, "title"), QString()};
                                              });
        }
        co_return folders;
    } catch (const std::exception &e) {
        logBadAnswer(QStringLiteral("getBiliUserStarListInfo"), QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<BiliStarFolderEntity_c>> MyBiliPlugin_c::getBiliStarListInfo(QString mediaId)
{
    MyQuery query{{QStringLiteral("media_id"), mediaId}};
    const MyNetResp resp = co_await get(MyBiliUrl_e::apiUrl(QStringLiteral("/x/v3/fav/folder/info")), MyBiliHeaders_e::WWW,
                                        std::move(query));
    const std::optional<ordered_json> body = goodBody(resp, QStringLiteral("getBiliStarListInfo"));
    if (!body)
        co_return std::nullopt;
    try {
        const ordered_json &data = *member(*body, "data");
        co_return BiliStarFolderEntity_c{integer(data, "id", -1), integer(data, "media_count", 0), text(data, "title"),
                                         text(data, "intro")};
    } catch (const std::exception &e) {
        logBadAnswer(QStringLiteral("getBiliStarListInfo"), QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> MyBiliPlugin_c::getBiliStarlistVideo(BiliStarFolderEntity_c folder)
{
    if (folder.id < 0)
        co_return std::nullopt;
    QList<BiliVideoInfoEntity_c> videos;
    const qint64 pages = folder.mediaCount > 0 ? (folder.mediaCount + 19) / 20 : 0;
    for (qint64 page = 1; page <= pages; ++page) {
        co_await QCoro::sleepFor(pageWaitShort);
        MyQuery query{{QStringLiteral("media_id"), QString::number(folder.id)},
                      {QStringLiteral("pn"), QString::number(page)},
                      {QStringLiteral("ps"), QStringLiteral("20")},
                      {QStringLiteral("order"), QStringLiteral("mtime")},
                      {QStringLiteral("type"), QStringLiteral("0")},
                      {QStringLiteral("tid"), QStringLiteral("0")},
                      {QStringLiteral("platform"), QStringLiteral("web")},
                      {QStringLiteral("jsonp"), QStringLiteral("jsonp")}};
        const MyNetResp resp = co_await get(MyBiliUrl_e::apiUrl(QStringLiteral("/x/v3/fav/resource/list")), MyBiliHeaders_e::WWW,
                                            std::move(query));
        const std::optional<ordered_json> body = goodBody(resp, QStringLiteral("getBiliStarlistVideo"));
        if (!body) {
            MyPopup::showSWinToast(QStringLiteral("拉取失败"));
            continue;
        }
        const ordered_json &data = *member(*body, "data");
        const ordered_json *medias = nullptr;
        try {
            medias = list(data, "medias");
        } catch (const std::exception &e) {
            logBadAnswer(QStringLiteral("getBiliStarlistVideo"), QString::fromUtf8(e.what()));
            continue;
        }
        readItems<BiliVideoInfoEntity_c>(medias, videos, QStringLiteral("getBiliStarlistVideo"),
                                         [](const ordered_json &item) -> std::optional<BiliVideoInfoEntity_c> {
                                             if (!item.is_object())
                                                 throw BiliJsonError(QStringLiteral("a media is not an object"));
                                             const ordered_json *pageNo = member(item, "page");
                                             if (!pageNo || !pageNo->is_number())
                                                 throw BiliJsonError(QStringLiteral("a media without a page number"));
                                             QString own;
                                             if (const ordered_json *upper = object(item, "upper"))
                                                 own = text(*upper, "name");
                                             BiliVideoInfoEntity_c v = listedVideo(
                                                 integer(item, "attr", 0), -1, text(item, "bvid"), text(item, "title"), own,
                                                 biliCover(text(item, "cover")), integer(item, "duration", 0) * 1000, 0,
                                                 integer(item, "page", 1));
                                             v.pages.first().duration = v.duration;
                                             return v;
                                         });
    }
    co_return videos;
}
