#pragma once

// The readers of the site's JSON answers, one per endpoint of MyBiliPlugin_c (whose readers ask,
// page by page, and hand each parsed body here). They never throw: a body they cannot read gives
// nothing, an item of a list that cannot be read is left out, and both are logged (logger
// "MyBiliPlugin_c"). `what` names the reader in the log. Nothing here touches the network, so the
// fuzzer and the tests drive them with bodies as the site writes them.
#include "BiliEntity.h"

#include <optional>

namespace biliAnswer {

// Logs an answer (or one of its items) that could not be read.
void logBad(const QString &what, const QString &error);

// The "data" of the video view; nothing without one or when it does not read.
std::optional<BiliVideoInfoEntity_c> videoInfo(const ordered_json &body, const QString &what);
// The "data" of an audio song's info.
std::optional<BiliAudioInfoEntity_c> audioInfo(const ordered_json &body, const QString &what);

// The first result page of a video search: nothing unless the body is an object with "code" 0
// and a "data" object holding a "result" list. `scheme` completes scheme-relative covers.
std::optional<QList<BiliVideoInfoEntity_c>> searchResults(const ordered_json &body, const QString &scheme);
// One result item (see MyBiliPlugin_c::searchItemFromJson); throws BiliJsonError.
BiliVideoInfoEntity_c searchItem(const ordered_json &item, const QString &scheme);
// "1:02:03" → 3723000 ms; a part that is not an integer adds nothing but moves the factor on.
qint64 searchDuration(const QString &text);

// The uploader of "data" (its "mid", else the one asked).
std::optional<BiliUpInfoEntity_c> upInfo(const ordered_json &body, qint64 mid);

// How a page of a paged reader ended.
enum class PageEnd {
    More,         // ask for the next page
    Last,         // nothing more to ask: the result is complete as read
    Unreadable,   // the page did not read (logged)
};

// One page of an uploader's seasons and series, appended to `folders` (a folder listed already
// adds nothing). `total` is the first page's count, read when still empty. Last when the total is
// reached, below 1, or the page added nothing.
PageEnd upFolderPage(const ordered_json &body, QList<BiliUpFolderEntity_c> &folders, std::optional<qint64> &total);
// One page of a season's ("archives" of a season list) or series' videos, appended to `videos`,
// their uploader `own`. `total` is read from the first page; a first page without it is Last
// with `total` still empty (the reader then gives nothing). Last when the total is reached or the
// page added nothing.
PageEnd folderVideosPage(const ordered_json &body, const QString &own, const QString &what, QList<BiliVideoInfoEntity_c> &videos,
                         std::optional<qint64> &total);
// One page of an uploader's own videos ("list"."vlist"), `count` as `total` above.
PageEnd createdVideosPage(const ordered_json &body, QList<BiliVideoInfoEntity_c> &videos, std::optional<qint64> &count);

// A user's favourite folders: the first "count" items of "list".
std::optional<QList<BiliStarFolderEntity_c>> starFolders(const ordered_json &body);
// One favourite folder's "data".
std::optional<BiliStarFolderEntity_c> starFolderInfo(const ordered_json &body);
// One page of a favourite folder's "medias", appended to `videos`; Unreadable when "data" or its
// "medias" is of the wrong kind, else More.
PageEnd starFolderPage(const ordered_json &body, QList<BiliVideoInfoEntity_c> &videos);

} // namespace biliAnswer
