#pragma once

// The Bilibili client: the one object (MyBiliPlugin_c::_instance()) through which the program
// reads the Bilibili web API. Play addresses are not read here: the play queue asks for them
// itself (PlaylistStore::mediaSrcToUrl).
//
// Requests go out through MyNet_c::bili_get (the plain client: no service token, its time-outs,
// its failure log and toast) to one of the three hosts of MyBiliUrl_e, in one of three forms:
//   plain                 the parameters as the URL query, in the order given;
//   signed                the endpoint, "?" and encodeWbiQuery's signed query;
//   signed with cookies   as signed, after flushCookies, with "Cookie" = cookie.getString().
// Only the video search sends cookies, and only to the API host: the plain client drops them on a
// redirect to another origin. The header set of each request is MyBiliHeaders_e's.
//
// WBI keys (wbi): fetched from the nav endpoint ("/x/web-interface/nav", else "/nav") by the first
// signed request and reused while the date (year, month, day, local time) is the date they were
// fetched on. The mixin key is 32 characters of the joined image and sub keys picked through
// wbiMixinOrder. A refresh that fails leaves the date as it was, so keys never count as fresh
// half-built.
//
// Cookies (cookie): the Set-Cookie lines of the main site's home page, kept in reply order until
// the last Expires among them (a Max-Age is not read); a reply without an Expires leaves the old
// expiry, so once that has passed every search fetches the home page again.
//
// Keys and cookies live in memory only. Everything runs on the GUI thread; refreshes are not
// serialised (two readers starting together may both refresh; each refresh writes the whole set).
// The clock is `now` (tests put a fake one in place).
#include "BiliEntity.h"
#include "MyLogger.h"
#include "MyNetHeaders_c.h"
#include "MyNetTypes.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QNetworkCookie>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

// The WBI keys.
class _BiliWbi_c {
public:
    QString imgKey;     // the file stem of the nav answer's image-key address
    QString subKey;     // the file stem of its sub-key address
    QString mixinKey;   // 32 characters appended to a query before it is hashed
    QDate flushDate;    // the local date of the last complete refresh; null: never

    // imgKey is set and the keys were fetched today.
    bool isAvailable() const;
};

// The web cookies the video search needs.
class _BiliCookies_c {
public:
    qint64 expiresAt = 0;            // ms since the epoch
    QList<QNetworkCookie> cookies;   // the home page's Set-Cookie lines, in reply order

    // Now (the client's clock) is before expiresAt.
    bool isAvailable() const;
    // Fresh cookies from the main site's home page, unless the held ones are still valid. True
    // when usable cookies are held; false when the home page did not answer 200 (the cookies are
    // then empty, the expiry as it was).
    QCoro::Task<bool> flushCookies();
    // "name=value; name=value" of the held cookies, each once, in order; nothing without one.
    std::optional<QString> getString() const;

    // The cookie of one Set-Cookie line (name, value, attributes) and its Expires time in ms since
    // the epoch when it has one; nothing for a line that does not read as a cookie.
    static std::optional<std::pair<QNetworkCookie, std::optional<qint64>>> parseSetCookie(const QByteArray &line);
};

class MyBiliPlugin_c {
public:
    // A parameter value of a signed query: a text (encoded), an integer or a boolean (as written).
    using WbiValue = std::variant<QString, qint64, bool>;
    using WbiParams = QList<std::pair<QString, WbiValue>>;

    static MyBiliPlugin_c &_instance();
    static const MyLogger &mylog();

    // The clock of keys, cookies and "wts".
    static inline std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // The pauses before each page of the paged readers (tests shorten them).
    static inline std::chrono::milliseconds pageWaitShort{300};
    static inline std::chrono::milliseconds pageWaitLong{500};
    // The most pages of a favourite folder read (20 videos each): more than a folder of the site
    // holds, few enough that a folder claiming millions ends in minutes.
    static constexpr qint64 starPageLimit = 500;

    // The positions of the mixin key: the published WBI table, a permutation of 0…63.
    static const int wbiMixinOrder[64];

    _BiliWbi_c wbi;
    _BiliCookies_c cookie;

    // True when the keys are ready (fresh today, or fetched now).
    QCoro::Task<bool> flushWbi();
    // Puts "wts" (now in whole seconds) into `params`, then gives the signed query
    // "name=value&…&w_rid=<md5>" with the names in plain text order; nothing without keys. The
    // caller keeps `params` alive until the task ends.
    QCoro::Task<std::optional<QString>> encodeWbiQuery(WbiParams &params);
    // The signed query of params (which must hold "wts") under a mixin key.
    static QString signQuery(WbiParams params, const QString &mixinKey);
    // A name or text value as a query component: A–Z a–z 0–9 - . _ ~ kept, a space as "+", every
    // other byte of the UTF-8 as "%XX".
    static QString encodeComponent(const QString &text);
    // The mixin key of the joined keys; nothing when they hold fewer than 64 characters.
    static std::optional<QString> mixinKeyOf(const QString &imgKey, const QString &subKey);

    // ---- readers: each gives its result or nothing (paged ones: the items read so far where
    // their rules say so); none shows a message of its own but "拉取失败" of a favourite folder's
    // failed page (the HTTP client still shows its failure toast).
    QCoro::Task<std::optional<BiliVideoInfoEntity_c>> getBiliVideoInfo(QString bvid);
    // "AU123" or "123"; two leading ASCII letters are cut off.
    QCoro::Task<std::optional<BiliAudioInfoEntity_c>> getBiliAudioInfo(QString auid);
    // The first result page of a video search (signed, with cookies).
    QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> searchType(QString keyword);
    QCoro::Task<std::optional<BiliUpInfoEntity_c>> getBiliUpInfo(qint64 mid);
    // The seasons and series; nothing when the first page cannot be read (an uploader without any
    // gives an empty list).
    QCoro::Task<std::optional<QList<BiliUpFolderEntity_c>>> getBiliUpFolderlist(qint64 mid);
    // The paged readers take an optional cancel token: once it is cancelled they send no further
    // page and give what they read (a page already asked for still arrives, without a message).
    QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> getBiliUpFolderSeasonVideoContent(
        BiliUpInfoEntity_c up, qint64 seasonId, std::shared_ptr<MyCancelToken_c> cancel = {});
    QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> getBiliUpFolderSeriesVodeoContent(
        BiliUpInfoEntity_c up, qint64 seriesId, std::shared_ptr<MyCancelToken_c> cancel = {});
    QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> getBiliUpCreatedVideos(qint64 mid,
                                                                                    std::shared_ptr<MyCancelToken_c> cancel = {});
    QCoro::Task<std::optional<QList<BiliStarFolderEntity_c>>> getBiliUserStarListInfo(QString mid);
    QCoro::Task<std::optional<BiliStarFolderEntity_c>> getBiliStarListInfo(QString mediaId);
    // At most starPageLimit pages of 20, whatever media_count the folder claims, up to a page with
    // no video not read before; each video once, in page order.
    QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> getBiliStarlistVideo(BiliStarFolderEntity_c folder,
                                                                                   std::shared_ptr<MyCancelToken_c> cancel = {});

    // The search's parsing of one result item (exposed for tests): a scheme-relative cover
    // ("//host/…") takes the API host's scheme ("https:" built in), highlight tags removed from
    // the title, "h:m:s" duration in ms, pubdate/senddate in ms.
    static BiliVideoInfoEntity_c searchItemFromJson(const ordered_json &item);
    // "1:02:03" → 3723000 ms; a part that is not an integer adds nothing but moves the factor on.
    static qint64 parseSearchDuration(const QString &text);

    // A good answer: status 200 and a JSON object body whose "data" is not null; the body, else
    // nothing. A body that is not JSON is logged.
    static std::optional<ordered_json> goodBody(const MyNetResp &resp, const QString &what);
    // The body of a status-200 answer as JSON (nothing for no answer, another status or no JSON).
    static std::optional<ordered_json> jsonBody(const MyNetResp &resp);

private:
    MyBiliPlugin_c() = default;

    QCoro::Task<MyNetResp> get(QString url, MyBiliHeaders_e headers, MyQuery query = {}, MyHeaderMap header = {});
    // One page of the season and series readers; nothing when signing failed.
    QCoro::Task<std::optional<MyNetResp>> signedGet(QString url, WbiParams params, MyBiliHeaders_e headers);
    // The videos of a season or series: the shared loop (see the readers' file).
    QCoro::Task<std::optional<QList<BiliVideoInfoEntity_c>>> folderVideos(BiliUpInfoEntity_c up, qint64 folderId,
                                                                           bool season, std::shared_ptr<MyCancelToken_c> cancel);
    // Logs an answer (or one of its items) that could not be read.
    static void logBadAnswer(const QString &what, const QString &error);
};
