// The readers of the Bilibili client. Each asks one endpoint (some page by page) and hands the
// answer to its reader in MyBiliAnswers.h, which turns it into the records of BiliEntity.h.
//
// A good answer has status 200 and a JSON body whose "data" is not null. A single record whose
// members have the wrong JSON types gives nothing; an item of a list with such a member is left
// out; both are logged.
//
// Paged readers wait before every page (the first too): pageWaitShort for the collection list, the
// uploads and the favourite folders, pageWaitLong for a season's or a series' videos. The
// collection, season and series loops stop at a page that adds nothing and after ⌈total ÷ page
// size⌉ pages, so an answer whose total never comes true cannot keep them asking; the uploads
// stop after 10 pages of 30. A favourite folder is read in ⌈media_count ÷ 20⌉ pages, at most
// starPageLimit, up to a page that adds no video not read before (each video is kept once); a
// failed page is passed over with "拉取失败", a second one in a row (failed or unreadable) ends
// the reading. A reader given a cancel token sends no page once it is cancelled (the sheet that
// asked has closed).
#include "MyBiliPlugin.h"

#include "MyBiliAnswers.h"
#include "MyBiliUrl_e.h"
#include "MyNet_c.h"
#include "MyPopup.h"

#include <QCoroTimer>
#include <QSet>

namespace {

qint64 pagesFor(qint64 total, qint64 pageSize) { return total <= 0 ? 0 : (total - 1) / pageSize + 1; }

// What tells one video of a favourite folder from another: its BV id, or for an item without
// one what the item shows.
QString favouriteKey(const BiliVideoInfoEntity_c &video)
{
    if (!video.bvid.isEmpty())
        return video.bvid;
    return QStringList{video.title, video.own, QString::number(video.duration)}.join(u'\n');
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
    co_return biliAnswer::videoInfo(*body, QStringLiteral("getBiliVideoInfo ") + bvid);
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
    co_return biliAnswer::audioInfo(*body, QStringLiteral("getBiliAudioInfo ") + auid);
}

qint64 MyBiliPlugin_c::parseSearchDuration(const QString &text) { return biliAnswer::searchDuration(text); }

BiliVideoInfoEntity_c MyBiliPlugin_c::searchItemFromJson(const ordered_json &item)
{
    return biliAnswer::searchItem(item, QUrl(MyBiliUrl_e::api()).scheme());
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
    if (!body)
        co_return std::nullopt;
    co_return biliAnswer::searchResults(*body, QUrl(MyBiliUrl_e::api()).scheme());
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
    co_return biliAnswer::upInfo(*body, mid);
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
        const biliAnswer::PageEnd end = biliAnswer::upFolderPage(*body, folders, total);
        if (end == biliAnswer::PageEnd::Unreadable && page == 1)
            co_return std::nullopt;
        if (end != biliAnswer::PageEnd::More)
            break;
    }
    co_return folders;
}

QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> MyBiliPlugin_c::folderVideos(BiliUpInfoEntity_c up,
                                                                                       qint64 folderId, bool season,
                                                                                       std::shared_ptr<MyCancelToken_c> cancel)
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
        if (cancel && cancel->isCancelled())
            break;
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
        if (biliAnswer::folderVideosPage(*body, up.name, what, videos, total) != biliAnswer::PageEnd::More)
            break;
    }
    if (!total)
        co_return std::nullopt;
    co_return videos;
}

QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> MyBiliPlugin_c::getBiliUpFolderSeasonVideoContent(
    BiliUpInfoEntity_c up, qint64 seasonId, std::shared_ptr<MyCancelToken_c> cancel)
{
    co_return co_await folderVideos(std::move(up), seasonId, true, std::move(cancel));
}

QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> MyBiliPlugin_c::getBiliUpFolderSeriesVodeoContent(
    BiliUpInfoEntity_c up, qint64 seriesId, std::shared_ptr<MyCancelToken_c> cancel)
{
    co_return co_await folderVideos(std::move(up), seriesId, false, std::move(cancel));
}

QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> MyBiliPlugin_c::getBiliUpCreatedVideos(qint64 mid,
                                                                                                 std::shared_ptr<MyCancelToken_c> cancel)
{
    if (mid < 0)
        co_return std::nullopt;
    QList<BiliVideoInfoEntity_c> videos;
    std::optional<qint64> count;
    for (qint64 page = 1; page <= 10; ++page) {
        co_await QCoro::sleepFor(pageWaitShort);
        if (cancel && cancel->isCancelled())
            break;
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
        if (biliAnswer::createdVideosPage(*body, videos, count) != biliAnswer::PageEnd::More)
            break;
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
    co_return biliAnswer::starFolders(*body);
}

QCoro::Task<std::optional<BiliStarFolderEntity_c>> MyBiliPlugin_c::getBiliStarListInfo(QString mediaId)
{
    MyQuery query{{QStringLiteral("media_id"), mediaId}};
    const MyNetResp resp = co_await get(MyBiliUrl_e::apiUrl(QStringLiteral("/x/v3/fav/folder/info")), MyBiliHeaders_e::WWW,
                                        std::move(query));
    const std::optional<ordered_json> body = goodBody(resp, QStringLiteral("getBiliStarListInfo"));
    if (!body)
        co_return std::nullopt;
    co_return biliAnswer::starFolderInfo(*body);
}

QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> MyBiliPlugin_c::getBiliStarlistVideo(BiliStarFolderEntity_c folder,
                                                                                               std::shared_ptr<MyCancelToken_c> cancel)
{
    if (folder.id < 0)
        co_return std::nullopt;
    QList<BiliVideoInfoEntity_c> videos;
    // The videos read so far: a video that comes again on a later page (one added to the folder
    // while it is read moves the rest along) is kept once, and a page with nothing new ends the
    // reading, as an empty one does: a site that ignores the page number answers its last page
    // again and again.
    QSet<QString> read;
    const qint64 pages = std::min(pagesFor(folder.mediaCount, 20), starPageLimit);
    bool lastFailed = false;
    for (qint64 page = 1; page <= pages; ++page) {
        co_await QCoro::sleepFor(pageWaitShort);
        if (cancel && cancel->isCancelled())
            break;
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
        if (cancel && cancel->isCancelled())
            break;   // whoever asked has gone: no message about this page
        const std::optional<ordered_json> body = goodBody(resp, QStringLiteral("getBiliStarlistVideo"));
        if (!body) {
            MyPopup::showSWinToast(QStringLiteral("拉取失败"));
            if (std::exchange(lastFailed, true))
                break;   // a second failure in a row: the folder is out of reach
            continue;
        }
        QList<BiliVideoInfoEntity_c> pageVideos;
        if (biliAnswer::starFolderPage(*body, pageVideos) == biliAnswer::PageEnd::Unreadable) {
            if (std::exchange(lastFailed, true))
                break;
            continue;
        }
        lastFailed = false;
        const qsizetype before = videos.size();
        for (BiliVideoInfoEntity_c &video : pageVideos) {
            QString key = favouriteKey(video);
            if (!read.contains(key)) {
                read.insert(std::move(key));
                videos.append(std::move(video));
            }
        }
        if (videos.size() == before)
            break;   // the folder holds fewer than it claims, or the site repeats a page
    }
    co_return videos;
}
