#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

// The kind of a media source. The order is stored data (settings and rows keep the position):
// never insert or reorder. Kinds Bili..MyCos name network sources, Local..LocalCacheId files on
// this machine.
enum class MySrcType_e : int {
    Bili,           // "bili": a Bilibili video id; the part number is the audio info's first addInfos item
    UrlLink,        // "link": a plain link
    Webdav,         // "webdav": the text form of a WebDAV file reference (MySrc_c<WebdavSrcInfo_c>)
    MyLink,         // "mylink": a link on the maker's service
    MyId,           // "myid": an id on the maker's service (or a WebDAV connection id)
    MyCos,          // "mycos": a download link of the maker's object storage
    Local,          // "local": a file path on this machine
    LocalCache,     // "localCache": a file path in the disk cache
    LocalCacheId,   // "LocalCacheId": a file name in a disk-cache folder
    Asset,          // "assest": a resource built into the program
    Undefined,      // "": nothing
};

// The word the text form stores for a kind.
QString mySrcTypeWord(MySrcType_e type);
std::string_view mySrcTypeWordUtf8(MySrcType_e type);

inline bool mySrcTypeIsNet(MySrcType_e t) { return int(t) <= int(MySrcType_e::MyCos); }
inline bool mySrcTypeIsLocal(MySrcType_e t)
{
    return t == MySrcType_e::Local || t == MySrcType_e::LocalCache || t == MySrcType_e::LocalCacheId;
}

// Word to kind; "" gives Undefined, an unlisted word gives nothing.
struct MySrcTypeStr_e {
    static std::optional<MySrcType_e> toType(QStringView word);
    static std::optional<MySrcType_e> toType(std::string_view utf8Word);
};

// What the source now playing carries.
enum class MyAVSrcType_e { None, OnlyAudio, Video };
