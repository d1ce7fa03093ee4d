/*
 * Reads the bodies of the site's answers into records and tells the caller whether to ask for
 * another page. Single records go through readData and lists through readItems, so one bad item is
 * logged and left out while a bad frame spoils the whole answer. The page readers append to a list
 * that the caller keeps from page to page. Those that take a total or count fill it from the first
 * page and compare the list's size with it later, so the caller must pass the same variables again
 * for each page of one listing and fresh ones for the next.
 */
#include "MyBiliAnswers.h"

#include "MyLogger.h"

#include <QRegularExpression>

using namespace bilijson;

namespace {

const MyLogger &logger()
{
    // Built on the first call; C++ makes that first initialization happen once even when several
    // threads arrive together.
    static const MyLogger instance(QStringLiteral("MyBiliPlugin_c"));
    return instance;
}

// Runs `read` over each item of a list, leaving out (and logging) an item it cannot read.
template <typename T, typename F>
void readItems(const ordered_json *items, QList<T> &out, const QString &what, F read)
{
    // A missing list leaves `out` as it was, so callers can pass a null pointer straight through.
    if (!items || !items->is_array())
        return;
    for (const ordered_json &item : *items) {
        try {
            // An item can be left out in two ways: `read` returns nothing, which is silent, or it
            // throws, which is logged. Accepted items are appended at once, so a `read` that looks
            // into `out` also sees the earlier items of the same page.
            if (std::optional<T> v = read(item))
                out << std::move(*v);
        } catch (const std::exception &e) {
            logger().warning(MyLogItem(QStringLiteral("Bilibili item skipped"), QStringList{what, QString::fromUtf8(e.what())}));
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
    // The part's length stays 0 even when the video's is known; a reader that needs it has to set
    // it afterwards, as starFolderPage does.
    part.duration = 0;
    // Cover and title are copied from v because the parameters were moved from above and no longer
    // hold them.
    part.cover = v.cover;
    part.part = v.title;
    part.page = partPage;
    v.pages = {part};
    return v;
}

// The "data" of a body, read by `read`; nothing (logged) when it throws.
template <typename T, typename F>
std::optional<T> readData(const ordered_json &body, const QString &what, F read)
{
    // An absent or null "data" gives nothing and writes no log entry; only a "data" that `read`
    // rejects is logged.
    const ordered_json *data = member(body, "data");
    if (!data)
        return std::nullopt;
    try {
        return read(*data);
    } catch (const std::exception &e) {
        biliAnswer::logBad(what, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

} // namespace

namespace biliAnswer {

void logBad(const QString &what, const QString &error)
{
    logger().warning(MyLogItem(QStringLiteral("Bilibili answer not read"), QStringList{what, error}));
}

// `what` only names the request in the log. One wrongly typed member that fromJson reads is enough
// to lose the whole video here, since there is no list to skip it in.
std::optional<BiliVideoInfoEntity_c> videoInfo(const ordered_json &body, const QString &what)
{
    return readData<BiliVideoInfoEntity_c>(body, what, [](const ordered_json &data) { return BiliVideoInfoEntity_c::fromJson(data); });
}

std::optional<BiliAudioInfoEntity_c> audioInfo(const ordered_json &body, const QString &what)
{
    return readData<BiliAudioInfoEntity_c>(body, what, [](const ordered_json &data) { return BiliAudioInfoEntity_c::fromJson(data); });
}

// Works from the last field backwards, so texts with and without hours need no separate cases.
// "1:02:03" gives 3 + 2 × 60 + 1 × 3600 = 3723 seconds, returned as 3723000; "2:05" gives 125000.
qint64 searchDuration(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const QStringList parts = text.split(u':');
    qint64 seconds = 0, factor = 1;
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        bool ok = false;
        const qint64 n = parts[i].toLongLong(&ok);
        // A field that is not a number adds nothing but still takes up its place: "1:x:03" is read
        // as 1 hour and 3 seconds.
        if (ok)
            seconds += n * factor;
        factor *= 60;
    }
    return seconds * 1000;
}

BiliVideoInfoEntity_c searchItem(const ordered_json &item, const QString &scheme)
{
    // Thrown so that readItems logs and skips the entry; otherwise it would become a video made of
    // defaults.
    if (!item.is_object())
        throw BiliJsonError(QStringLiteral("a search result is not an object"));
    // Matches the opening and closing tags around highlighted words, so that removing them leaves
    // the plain title. The expression is static and is built once for all results.
    static const QRegularExpression highlight(QStringLiteral("<em class=\"keyword\">|</em>"));
    BiliVideoInfoEntity_c v;
    QString pic = text(item, "pic");
    if (pic.startsWith(QLatin1String("//")))   // scheme-relative: the scheme of the host that answered
        pic = scheme + u':' + pic;
    v.cover = biliCover(pic);
    v.title = text(item, "title").remove(highlight);
    v.avid = integer(item, "aid", -1);
    v.bvid = text(item, "bvid");
    v.own = text(item, "author");
    v.playNum = integer(item, "play", 0);
    v.duration = searchDuration(text(item, "duration"));
    const qint64 pubdate = integer(item, "pubdate", 0);
    // "senddate" counts only when "pubdate" is absent or null. A "pubdate" of 0 is kept as 0,
    // which is why the member is tested and not the number.
    v.created_time = (member(item, "pubdate") ? pubdate : integer(item, "senddate", 0)) * 1000;
    v.attr = 0;
    return v;
}

// An empty list means that the search was answered and no readable result was in it; nullopt means
// that the answer itself was refused or could not be read.
std::optional<QList<BiliVideoInfoEntity_c>> searchResults(const ordered_json &body, const QString &scheme)
{
    if (!body.is_object())
        return std::nullopt;
    try {
        // The fallback of -1 makes an answer without a "code" count as refused, just like one with
        // a code other than 0. Neither is logged.
        if (integer(body, "code", -1) != 0)
            return std::nullopt;
        const ordered_json *data = object(body, "data");
        const ordered_json *result = data ? list(*data, "result") : nullptr;
        if (!result)
            return std::nullopt;
        QList<BiliVideoInfoEntity_c> found;
        readItems<BiliVideoInfoEntity_c>(result, found, QStringLiteral("searchType"),
                                         [&scheme](const ordered_json &item) { return std::optional(searchItem(item, scheme)); });
        return found;
    } catch (const std::exception &e) {
        logBad(QStringLiteral("searchType"), QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

std::optional<BiliUpInfoEntity_c> upInfo(const ordered_json &body, qint64 mid)
{
    return readData<BiliUpInfoEntity_c>(body, QStringLiteral("getBiliUpInfo"), [mid](const ordered_json &data) {
        // The mid asked for stands in when the answer does not repeat it.
        return BiliUpInfoEntity_c{integer(data, "mid", mid), text(data, "name")};
    });
}

// Series and seasons go into one list and are counted together against one total. After Unreadable
// the list may still have grown: when "series_list" was read and "seasons_list" has a wrong type,
// the series stay in it.
PageEnd upFolderPage(const ordered_json &body, QList<BiliUpFolderEntity_c> &folders, std::optional<qint64> &total)
{
    const ordered_json *data = member(body, "data");
    if (!data)
        return PageEnd::Unreadable;
    // Remembered so that a page which adds nothing can end the listing.
    const qsizetype before = folders.size();
    try {
        const ordered_json *lists = object(*data, "items_lists");
        // The total is taken from the first page only. A missing one counts as 0 and ends the
        // listing at once.
        if (!total) {
            const ordered_json *pageInfo = lists ? object(*lists, "page") : nullptr;
            total = pageInfo ? integer(*pageInfo, "total", 0) : 0;
            if (*total < 1)
                return PageEnd::Last;
        }
        if (!lists)
            return PageEnd::Last;
        // A folder listed already (a page repeating an earlier one) adds nothing.
        const auto folderOf = [&folders](BiliUpFolderType_e type, const char *idKey) {
            // The type and the key are copied into the returned lambda, because the parameters of
            // folderOf are gone when readItems calls it; the list is captured by reference so that
            // it shows the folders added so far.
            return [type, idKey, &folders](const ordered_json &item) -> std::optional<BiliUpFolderEntity_c> {
                const ordered_json *meta = member(item, "meta");
                // An entry without a "meta" object is left out silently, whereas a wrongly typed
                // field in "meta" throws and is logged.
                if (!meta || !meta->is_object())
                    return std::nullopt;
                BiliUpFolderEntity_c f;
                f.type = type;
                f.id = integer(*meta, idKey, -1);
                // Type and id are compared together, so series 5 and season 5 are both kept. A
                // folder without an id gets -1, so only the first such folder of each type is
                // listed.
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
        logBad(QStringLiteral("getBiliUpFolderlist"), QString::fromUtf8(e.what()));
        return PageEnd::Unreadable;
    }
    // With a total of 25 and 20 folders on the first page the answer is More; the second page
    // brings the list to 25 and gives Last. If a skipped item leaves the list at 24, the next page
    // adds nothing and the second test ends the listing.
    return folders.size() >= *total || folders.size() == before ? PageEnd::Last : PageEnd::More;
}

// The uploader's name is passed in as `own` and set on each video, since it is not read from the
// archives.
PageEnd folderVideosPage(const ordered_json &body, const QString &own, const QString &what, QList<BiliVideoInfoEntity_c> &videos,
                         std::optional<qint64> &total)
{
    const ordered_json *data = member(body, "data");
    const qsizetype before = videos.size();
    try {
        if (!total) {
            const ordered_json *pageInfo = data ? object(*data, "page") : nullptr;
            // A first page without a total ends the listing quietly: Last is returned, nothing is
            // logged and the total stays unset.
            if (!pageInfo || !member(*pageInfo, "total"))
                return PageEnd::Last;
            total = integer(*pageInfo, "total", 0);
        }
        // When a later page has no "data", the null pointer adds no video and the size test below
        // returns Last.
        readItems<BiliVideoInfoEntity_c>(data ? list(*data, "archives") : nullptr, videos, what,
                                         [&own](const ordered_json &item) -> std::optional<BiliVideoInfoEntity_c> {
                                             if (!item.is_object())
                                                 throw BiliJsonError(QStringLiteral("an archive is not an object"));
                                             return listedVideo(integer(item, "state", 0), integer(item, "aid", -1),
                                                                text(item, "bvid"), text(item, "title"), own,
                                                                biliCover(text(item, "pic")), integer(item, "duration", 0) * 1000,
                                                                integer(item, "ctime", 0) * 1000, 1);
                                         });
    } catch (const std::exception &e) {
        logBad(what, QString::fromUtf8(e.what()));
        return PageEnd::Unreadable;
    }
    return videos.size() >= *total || videos.size() == before ? PageEnd::Last : PageEnd::More;
}

PageEnd createdVideosPage(const ordered_json &body, QList<BiliVideoInfoEntity_c> &videos, std::optional<qint64> &count)
{
    const ordered_json *data = member(body, "data");
    try {
        if (!count) {
            const ordered_json *pageInfo = data ? object(*data, "page") : nullptr;
            if (!pageInfo || !member(*pageInfo, "count"))
                return PageEnd::Last;
            count = integer(*pageInfo, "count", 0);
        }
        const ordered_json *listObj = data ? object(*data, "list") : nullptr;
        readItems<BiliVideoInfoEntity_c>(listObj ? list(*listObj, "vlist") : nullptr, videos, QStringLiteral("getBiliUpCreatedVideos"),
                                         [](const ordered_json &item) -> std::optional<BiliVideoInfoEntity_c> {
                                             if (!item.is_object())
                                                 throw BiliJsonError(QStringLiteral("an upload is not an object"));
                                             // No length is read from an upload, so the video and
                                             // its part both carry 0. The state comes from
                                             // "attribute" here, not from "state" as in
                                             // folderVideosPage.
                                             return listedVideo(integer(item, "attribute", 0), integer(item, "aid", -1),
                                                                text(item, "bvid"), text(item, "title"), text(item, "author"),
                                                                biliCover(text(item, "pic")), 0, integer(item, "created", 0) * 1000, 1);
                                         });
    } catch (const std::exception &e) {
        logBad(QStringLiteral("getBiliUpCreatedVideos"), QString::fromUtf8(e.what()));
        return PageEnd::Unreadable;
    }
    return videos.size() >= *count ? PageEnd::Last : PageEnd::More;
}

std::optional<QList<BiliStarFolderEntity_c>> starFolders(const ordered_json &body)
{
    return readData<QList<BiliStarFolderEntity_c>>(body, QStringLiteral("getBiliUserStarListInfo"), [](const ordered_json &data) {
        // At most `count` folders are taken: a count of 2 with 5 items reads the first 2, a count
        // of 10 with 3 items reads all 3. A missing count is 0 and gives an empty list.
        const qint64 count = integer(data, "count", 0);
        const ordered_json *items = list(data, "list");
        QList<BiliStarFolderEntity_c> folders;
        if (items) {
            // readItems takes a whole JSON list, so the wanted items are copied into a list of
            // their own. It stays alive until readItems has returned.
            ordered_json first = ordered_json::array();
            for (qint64 i = 0; i < count && i < qint64(items->size()); ++i)
                first.push_back((*items)[size_t(i)]);
            readItems<BiliStarFolderEntity_c>(&first, folders, QStringLiteral("getBiliUserStarListInfo"),
                                              [](const ordered_json &item) -> std::optional<BiliStarFolderEntity_c> {
                                                  if (!item.is_object())
                                                      throw BiliJsonError(QStringLiteral("a folder is not an object"));
                                                  return BiliStarFolderEntity_c{integer(item, "id", -1), integer(item, "media_count", 0),
                                                                                text(item, "title"), QString()};
                                              });
        }
        return folders;
    });
}

std::optional<BiliStarFolderEntity_c> starFolderInfo(const ordered_json &body)
{
    return readData<BiliStarFolderEntity_c>(body, QStringLiteral("getBiliStarListInfo"), [](const ordered_json &data) {
        // The intro is filled only here; starFolders leaves it empty.
        return BiliStarFolderEntity_c{integer(data, "id", -1), integer(data, "media_count", 0), text(data, "title"), text(data, "intro")};
    });
}

// Returns Unreadable or More and never Last, even when no video was added, so the caller has to
// find the end of the folder by other means.
PageEnd starFolderPage(const ordered_json &body, QList<BiliVideoInfoEntity_c> &videos)
{
    const ordered_json *data = member(body, "data");
    if (!data)
        return PageEnd::Unreadable;
    const ordered_json *medias = nullptr;
    // Only the type check of "medias" needs this try, because readItems catches what its items
    // throw.
    try {
        medias = list(*data, "medias");
    } catch (const std::exception &e) {
        logBad(QStringLiteral("getBiliStarlistVideo"), QString::fromUtf8(e.what()));
        return PageEnd::Unreadable;
    }
    readItems<BiliVideoInfoEntity_c>(medias, videos, QStringLiteral("getBiliStarlistVideo"),
                                     [](const ordered_json &item) -> std::optional<BiliVideoInfoEntity_c> {
                                         if (!item.is_object())
                                             throw BiliJsonError(QStringLiteral("a media is not an object"));
                                         const ordered_json *pageNo = member(item, "page");
                                         // An item whose page is absent, null or not a number is
                                         // logged and left out, so the fallback for "page" further
                                         // down is not reached.
                                         if (!pageNo || !pageNo->is_number())
                                             throw BiliJsonError(QStringLiteral("a media without a page number"));
                                         QString own;
                                         if (const ordered_json *upper = object(item, "upper"))
                                             own = text(*upper, "name");
                                         // The avid stays -1 and the created time 0 because
                                         // neither is read from these items.
                                         BiliVideoInfoEntity_c v = listedVideo(integer(item, "attr", 0), -1, text(item, "bvid"),
                                                                               text(item, "title"), own, biliCover(text(item, "cover")),
                                                                               integer(item, "duration", 0) * 1000, 0,
                                                                               integer(item, "page", 1));
                                         // BiliImportSong_c::songOf takes the length of a
                                         // StarFolder song from the first part, which listedVideo
                                         // left at 0; without this line such a song would have no
                                         // length.
                                         v.pages.first().duration = v.duration;
                                         return v;
                                     });
    return PageEnd::More;
}

} // namespace biliAnswer
