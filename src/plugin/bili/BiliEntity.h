#pragma once

// The Bilibili records: what the readers of MyBiliPlugin_c make of the site's answers and what the
// search list, the import sheets and the song forms show. They live in memory only; what the user
// keeps are the songs made from them (BiliImportSong_c; toSong and partToSong for playing).
//
// Units, the same for every record whatever the answer gave:
//   duration       milliseconds (the site's seconds × 1000; the search's "h:m:s" text parsed)
//   created_time   milliseconds since the epoch (the site's seconds × 1000; 0 when unknown)
// BiliAudioInfoEntity_c alone keeps the site's seconds (its "duration" and "passtime").
//
// Reading (fromJson): a member that is absent or null takes its default; a member of another JSON
// type than the one read (a text where a number belongs, a list where an object belongs) throws
// BiliJsonError, and the reader that called it drops that item (a list item) or the whole answer
// (a single record), with a log entry. A real where an integer belongs is taken, truncated.
#include "MySrcImage.h"
#include "MyJson.h"
#include "MyStackTrace.h"
#include "SongEntity.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A member of a Bilibili answer whose JSON type is not the one read.
class BiliJsonError : public MyException {
public:
    using MyException::MyException;
};

// Lenient typed access to the members of an answer (see the file comment).
namespace bilijson {
// obj[key] when obj is an object holding a non-null key; nullptr otherwise.
const ordered_json *member(const ordered_json &obj, const char *key);
qint64 integer(const ordered_json &obj, const char *key, qint64 fallback);
QString text(const ordered_json &obj, const char *key, const QString &fallback = QString());
// The member when it is an object; nullptr when absent or null; throws for another type.
const ordered_json *object(const ordered_json &obj, const char *key);
// The member when it is a list; nullptr when absent or null; throws for another type.
const ordered_json *list(const ordered_json &obj, const char *key);
} // namespace bilijson

// A cover of the site: a picture reference of kind Bili (the image loader then sends the main-site
// headers), or Undefined for an absent picture.
MySrcImage_c biliCover(const QString &address, bool present = true);

// One part of a video.
struct BiliVideoInfoPagesItem_c {
    qint64 duration = 0;   // milliseconds
    MySrcImage_c cover;    // its value may be empty
    QString part;          // the part's title
    qint64 page = 0;       // the part's page number, from 1

    // An item of the video view's "pages": "duration" (s), "first_frame", "part", "page".
    static BiliVideoInfoPagesItem_c fromJson(const ordered_json &obj);
    bool operator==(const BiliVideoInfoPagesItem_c &) const = default;
};

enum class BiliUpFolderType_e { Season, Series };

struct BiliUpFolderEntity_c;

// One video, or one part of a video after getList.
struct BiliVideoInfoEntity_c {
    qint64 attr = 0;
    qint64 avid = -1;
    QString bvid;
    QString title;
    QString own;                 // the uploader's name
    MySrcImage_c cover;
    qint64 playNum = 0;
    qint64 duration = 0;         // milliseconds
    QList<BiliVideoInfoPagesItem_c> pages;
    // The season the video belongs to, with its videos; shared, never changed once read.
    std::shared_ptr<const BiliUpFolderEntity_c> season;
    qint64 created_time = 0;     // milliseconds since the epoch

    // The "data" object of the video view ("/x/web-interface/view"), with its parts and season.
    // Season episodes whose "arc" is not an object are skipped.
    static BiliVideoInfoEntity_c fromJson(const ordered_json &data);

    // One entity per part (title, cover and length of the part; the video's cover for a part
    // without a picture), then the season's videos unchanged. Empty without parts and season.
    QList<BiliVideoInfoEntity_c> getList() const;

    // The song of the whole video: its first part ("1"). The song of one part: that part's page,
    // title, length and cover (the video's when the part has none). Song type 200, album empty,
    // listen count 0, created time = the video's. forList: a song to be added to a playlist,
    // which also gets its last time set to the video's created time.
    SongEntity_c toSong(bool forList = false) const;
    SongEntity_c partToSong(const BiliVideoInfoPagesItem_c &part, bool forList = false) const;

    // Field by field; the seasons compare as the same shared record.
    bool operator==(const BiliVideoInfoEntity_c &) const = default;
};

// An uploader's season (a collection) or series, with its videos once they are read.
struct BiliUpFolderEntity_c {
    qint64 id = -1;
    BiliUpFolderType_e type = BiliUpFolderType_e::Season;
    qint64 mid = -1;
    qint64 total = 0;   // the number of videos the site reports
    QString name;
    QList<BiliVideoInfoEntity_c> videos;

    bool operator==(const BiliUpFolderEntity_c &) const = default;
};

// How a Bilibili entry becomes a song wherever the user keeps one (the imports into a playlist, the
// search list's "添加到歌单"); every field; times and durations in ms as the records hold them; the
// part number as the source's first addInfos item:
//
//   field      OneVideo               SeveralVideos                 StarFolder          Uploader
//   name       entry title            the chosen part's title       first part's title  entry title
//   artist     looked-up video's      the video's author            entry author        entry author
//   cover      entry cover            part's (several parts and     first part's        entry cover
//                                     its own), else the video's
//   duration   entry                  the part's                    first part's        entry
//   part       entry's first part (1) the chosen part              first part's (1)     first part's (1)
//   created    looked-up video's      the video's                   entry's             entry's
//
// A video of the search list is kept as an uploader's upload, one of its parts as a part chosen in
// the several-videos import.
enum class BiliImportFlow_e { OneVideo, SeveralVideos, StarFolder, Uploader };

struct BiliImportSong_c {
    // The song of `entry`. OneVideo: `video` is the looked-up video. SeveralVideos: `entry` is the
    // video and `part` the chosen part.
    static SongEntity_c songOf(BiliImportFlow_e flow, const BiliVideoInfoEntity_c &entry,
                               const BiliVideoInfoEntity_c *video = nullptr, const BiliVideoInfoPagesItem_c *part = nullptr);
};

// One audio song of the site; "duration" and "passtime" stay in the site's seconds.
struct BiliAudioInfoEntity_c {
    QString uname;
    QString title;
    MySrcImage_c cover;
    qint64 duration = 0;   // seconds
    qint64 passtime = 0;   // seconds since the epoch

    static BiliAudioInfoEntity_c fromJson(const ordered_json &data);
};

// An uploader.
struct BiliUpInfoEntity_c {
    qint64 mid = -1;
    QString name;
};

// A favourite folder.
struct BiliStarFolderEntity_c {
    qint64 id = -1;
    qint64 mediaCount = 0;
    QString title;
    QString intro;

    bool operator==(const BiliStarFolderEntity_c &) const = default;
};
