#pragma once

// Source-info records: what a media reference (MySrc_c, MySrc.h) knows about its value. Each
// record is a plain value type with the same interface:
//   type, typeStr()        the kind and its stored word
//   writeJson(w)           writes the JSON object of the text form; {} when type is Undefined,
//                          otherwise "type" first, then the record's own keys in their stored order
//   toJson()               that object as a value
//   oFromJson(obj)         reads an object: false (a refusal) for a kind it does not take; throws
//                          MyJsonTypeError on a value of the wrong JSON type; may leave fields set
//                          before a refusal or an error
//   oFromJsonStr(text)     decodes and reads a JSON text; never throws; on a refusal or an error
//                          the record is left as it was (a bad text is logged as "Json解析错误")
//   hashCode()             a hash of the fields, for hash tables and fast pre-checks
//   operator==             field by field
// Copies are deep (the records hold values only).
#include "MyAudioQuality.h"
#include "MyJson.h"
#include "MyJsonView.h"
#include "MySrcType.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <type_traits>

class MyJsonWriter;

// Reads "type" into `type`: absent or an unlisted word refuses (type unchanged); a non-text
// "type" throws MyJsonTypeError.
bool mySrcInfoReadType(const ordered_json &obj, MySrcType_e &type);
bool mySrcInfoReadType(const MyJsonNode &obj, MySrcType_e &type);

// The plain record: the kind alone (covers, pictures, the song's further reference).
struct MySrcInfo_c {
    MySrcType_e type = MySrcType_e::Undefined;

    QString typeStr() const { return mySrcTypeWord(type); }
    void writeJson(MyJsonWriter &w) const;
    ordered_json toJson() const;
    template <class Obj>
    bool oFromJson(const Obj &obj) { return mySrcInfoReadType(obj, type); }
    bool oFromJsonStr(const QString &text);
    size_t hashCode() const;
    bool operator==(const MySrcInfo_c &) const = default;
};

// One audio source of a song. Accepted kinds: Bili, UrlLink, Webdav, MyId, Local.
// JSON: "type", "size", "duration", "quality" (code), "addInfos" (JSON text of a list of texts),
// "hash_md5", "hash_sha1".
struct SongAudioSrcInfo_c {
    MySrcType_e type = MySrcType_e::Undefined;
    qint64 size = -1;        // bytes; -1 when not recorded
    qint64 duration = -1;    // milliseconds; -1 when not recorded
    MyAudioQuality_e quality = MyAudioQuality_e::Undefined;
    QStringList addInfos;    // for Bili, the first item is the video's part number ("1" = first part)
    std::optional<QString> hash_md5;
    std::optional<QString> hash_sha1;

    QString typeStr() const { return mySrcTypeWord(type); }
    void writeJson(MyJsonWriter &w) const;
    ordered_json toJson() const;
    template <class Obj>   // ordered_json or MyJsonNode
    bool oFromJson(const Obj &obj);
    bool oFromJsonStr(const QString &text);
    size_t hashCode() const;
    bool operator==(const SongAudioSrcInfo_c &) const = default;

    // Sets the first addInfos item, appending it to an empty list. Returns true.
    bool setAddInfoItem(const QString &item);
    static bool acceptsKind(MySrcType_e t);
};

// One video source (music video). Every field but type may be null; reals are written with a
// fraction part (1080.0). Accepted kinds as for the audio info.
// JSON: "type", "size", "duration", "bitrate", "height", "width", "fps", "add_biliPage".
struct SongVideoSrcInfo_c {
    MySrcType_e type = MySrcType_e::Undefined;
    std::optional<qint64> size;
    std::optional<qint64> duration;        // milliseconds
    std::optional<double> bitrate;
    std::optional<double> height;
    std::optional<double> width;
    std::optional<double> fps;
    std::optional<qint64> add_biliPage;

    QString typeStr() const { return mySrcTypeWord(type); }
    void writeJson(MyJsonWriter &w) const;
    ordered_json toJson() const;
    template <class Obj>   // ordered_json or MyJsonNode
    bool oFromJson(const Obj &obj);
    bool oFromJsonStr(const QString &text);
    size_t hashCode() const;
    bool operator==(const SongVideoSrcInfo_c &other) const;   // two NaN reals count as equal
};

// The info of a WebDAV file reference: a MySrc_c<WebdavSrcInfo_c> of kind MyId whose value is the
// connection id in decimal and whose path is the file's path on the server (or a full http/https
// address). JSON: "type", "path".
struct WebdavSrcInfo_c {
    MySrcType_e type = MySrcType_e::Undefined;
    QString path;

    QString typeStr() const { return mySrcTypeWord(type); }
    void writeJson(MyJsonWriter &w) const;
    ordered_json toJson() const;
    template <class Obj>   // ordered_json or MyJsonNode
    bool oFromJson(const Obj &obj);
    bool oFromJsonStr(const QString &text);
    size_t hashCode() const;
    bool operator==(const WebdavSrcInfo_c &) const = default;
};

// The source info of a lyric. JSON: "type", "src_position".
struct LyricSrcInfo_c {
    MySrcType_e type = MySrcType_e::Undefined;
    std::optional<QString> src_position;

    QString typeStr() const { return mySrcTypeWord(type); }
    void writeJson(MyJsonWriter &w) const;
    ordered_json toJson() const;
    template <class Obj>   // ordered_json or MyJsonNode
    bool oFromJson(const Obj &obj);
    bool oFromJsonStr(const QString &text);
    size_t hashCode() const;
    bool operator==(const LyricSrcInfo_c &) const = default;
};

// A song's lyric binding. offset: seconds added to the playing position when a line is looked up
// (positive shows each line earlier). JSON: "type", "offset".
struct SongAppendLyricInfo_c {
    MySrcType_e type = MySrcType_e::Undefined;
    std::optional<double> offset;

    QString typeStr() const { return mySrcTypeWord(type); }
    void writeJson(MyJsonWriter &w) const;
    ordered_json toJson() const;
    template <class Obj>   // ordered_json or MyJsonNode
    bool oFromJson(const Obj &obj);
    bool oFromJsonStr(const QString &text);
    size_t hashCode() const;
    bool operator==(const SongAppendLyricInfo_c &other) const;   // two NaN offsets count as equal
};

namespace mysrc_detail {

// Decodes the JSON text of an info record; logs "Json解析错误" [error, text] through the global
// logger and gives nothing when it is not an object.
std::optional<ordered_json> parseInfoJson(std::string_view text);
void logInfoError(const std::exception &e, std::string_view text);

// Reads an info record from JSON text as one step: on a refusal or an error the record keeps its
// previous value (a half-read record would write a different text than it was read from). With
// needKind, a record that reads as Undefined counts as a refusal too: it would write {} and the
// text after it would lose its place. Read through the quick reader (Obj = MyJsonNode), nothing
// is logged: every error passes to the caller, which reads the whole text again through nlohmann.
template <class Obj = ordered_json, class Info>
bool readInfoJsonText(Info &info, std::string_view text, bool needKind = false)
{
    Info next = info;
    if constexpr (std::is_same_v<Obj, MyJsonNode>) {
        MyJsonScratch scratch;
        const MyJsonNode &obj = scratch.doc().parse(text);
        if (!obj.is_object())
            throw MyJsonGiveUp();
        if (!next.oFromJson(obj) || (needKind && next.type == MySrcType_e::Undefined))
            return false;
    } else {
        const std::optional<ordered_json> obj = parseInfoJson(text);
        if (!obj)
            return false;
        try {
            if (!next.oFromJson(*obj) || (needKind && next.type == MySrcType_e::Undefined))
                return false;
        } catch (const std::exception &e) {
            logInfoError(e, text);
            return false;
        }
    }
    info = std::move(next);
    return true;
}

} // namespace mysrc_detail
