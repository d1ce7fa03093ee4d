/*
 * Reads, writes, compares and hashes the source-info records. A writeJson opens its object through
 * beginInfo and adds its fields in a fixed order; toJson parses that same text, so the two cannot
 * drift apart. The oFromJson readers take the kind first and give false before reading another
 * field when it is missing or unknown or, for audio and video, refused by acceptsKind. They are
 * templates over two JSON types, instantiated at the end. A new field has to go into the record's
 * writer and reader, and into its comparison where that is written by hand.
 */
#include "MySrcInfo.h"

#include "MyEntityJson.h"
#include "MyJsonWriter.h"

#include <QHash>

#include <cmath>

using namespace myjson;

namespace {

// NaN hashes as 0.0 because sameReal calls two NaN values equal, and equal records must share a
// hash. An absent value gives 0.
size_t hashReal(const std::optional<double> &d)
{
    return d ? qHash(std::isnan(*d) ? 0.0 : *d) : 0;
}

// By == a NaN differs from itself, so a record holding one would differ from its own copy. An
// absent value equals only another absent one.
bool sameReal(const std::optional<double> &a, const std::optional<double> &b)
{
    if (a && b && std::isnan(*a) && std::isnan(*b))
        return true;
    return a == b;
}

// Opens the object of a record's text form with its "type"; false (and {} written) for Undefined.
bool beginInfo(MyJsonWriter &w, MySrcType_e type)
{
    // After true the object is still open, so the caller writes its fields and ends it; after
    // false it is already closed and the caller must add nothing.
    w.beginObject();
    if (type == MySrcType_e::Undefined) {
        w.endObject();
        return false;
    }
    w.key("type").string(mySrcTypeWordUtf8(type));
    return true;
}

// The JSON value of a record, read back from the text it writes (one list of fields per record).
template <class Info>
ordered_json infoJson(const Info &info)
{
    std::string text;
    MyJsonWriter w(text);
    info.writeJson(w);
    return parse(text);
}

size_t hashOpt(const std::optional<qint64> &v) { return v ? qHash(*v) : 0; }
size_t hashOpt(const std::optional<QString> &v) { return v ? qHash(*v) : 0; }

} // namespace

// ---- shared

namespace {

// Sets `type` only for a text that names a known kind. A missing type or an unknown word gives
// false and leaves it alone; a type that is not a text throws.
template <class Obj>
bool readType(const Obj &obj, MySrcType_e &type)
{
    const Obj *v = find(obj, "type");
    if (!v)
        return false;
    if (!v->is_string())
        throw MyJsonTypeError(std::string("\"type\": expected a text, got ") + v->type_name());
    const std::optional<MySrcType_e> t = MySrcTypeStr_e::toType(textOf(*v));
    if (!t)
        return false;
    type = *t;
    return true;
}

} // namespace

bool mySrcInfoReadType(const ordered_json &obj, MySrcType_e &type) { return readType(obj, type); }
bool mySrcInfoReadType(const MyJsonNode &obj, MySrcType_e &type) { return readType(obj, type); }

namespace mysrc_detail {

void logInfoError(const std::exception &e, std::string_view text)
{
    MyLogger::_instance().severe(MyLogItem(QStringLiteral("Json解析错误"), QStringList{errorText(e), fromUtf8(text)}));
}

std::optional<ordered_json> parseInfoJson(std::string_view text)
{
    try {
        ordered_json j = parse(text);
        if (j.is_object())
            return j;
        // Thrown only to reach the catch below, so a value that is no object is logged with its
        // text just as malformed JSON is.
        throw MyJsonTypeError(std::string("expected an object, got ") + j.type_name());
    } catch (const std::exception &e) {
        logInfoError(e, text);
    }
    return std::nullopt;
}

} // namespace mysrc_detail

// ---- MySrcInfo_c

bool MySrcInfo_c::oFromJsonStr(const QString &text) { return mysrc_detail::readInfoJsonText(*this, view(text.toUtf8())); }

void MySrcInfo_c::writeJson(MyJsonWriter &w) const
{
    if (beginInfo(w, type))
        w.endObject();
}

ordered_json MySrcInfo_c::toJson() const { return infoJson(*this); }

size_t MySrcInfo_c::hashCode() const { return qHash(int(type)); }

// ---- SongAudioSrcInfo_c

bool SongAudioSrcInfo_c::acceptsKind(MySrcType_e t)
{
    // The video reader uses this list too, so a kind added here is accepted for both. Everything
    // else is refused, Undefined included.
    switch (t) {
    case MySrcType_e::Bili:
    case MySrcType_e::UrlLink:
    case MySrcType_e::Webdav:
    case MySrcType_e::MyId:
    case MySrcType_e::Local:
        return true;
    default:
        return false;
    }
}

void SongAudioSrcInfo_c::writeJson(MyJsonWriter &w) const
{
    if (!beginInfo(w, type))
        return;
    // The call order is the key order of the text form; moving a line changes the text written for
    // an unchanged record.
    w.key("size").integer(size);
    w.key("duration").integer(duration);
    w.key("quality").integer(MyAudioQuality_c::toCode(quality));
    // The list is written to a text of its own and then stored as a JSON string, so its quotes get
    // escaped: a single item a becomes "addInfos":"[\"a\"]".
    std::string items;
    MyJsonWriter list(items);
    list.beginArray();
    for (const QString &item : addInfos)
        list.string(item);
    list.endArray();
    w.key("addInfos").string(items);
    w.key("hash_md5").string(hash_md5);
    w.key("hash_sha1").string(hash_sha1);
    w.endObject();
}

ordered_json SongAudioSrcInfo_c::toJson() const { return infoJson(*this); }

template <class Obj>
bool SongAudioSrcInfo_c::oFromJson(const Obj &obj)
{
    if (!mySrcInfoReadType(obj, type) || !acceptsKind(type))
        return false;
    size = getInt(obj, "size", -1);
    duration = getInt(obj, "duration", -1);
    const Obj *q = find(obj, "quality");
    quality = q ? MyAudioQuality_c::fromCode(toInt(*q, "quality")) : MyAudioQuality_e::Undefined;
    hash_md5 = getOptStr(obj, "hash_md5");
    hash_sha1 = getOptStr(obj, "hash_sha1");

    // A list, or (as written) the JSON text of a list; any other value empties the list. A bad
    // list is logged and the source is still accepted with the items read so far.
    const Obj *raw = findRaw(obj, "addInfos");
    // With no value the former items stay, while size and duration above fall back to -1.
    if (!raw)
        return true;
    // Clearing happens here, once the value has proved to be a list, so a text that cannot be
    // decoded leaves the former items in place.
    const auto readList = [this](const Obj &list) {
        addInfos.clear();
        for (const auto &item : list)
            addInfos << toStr(item, "addInfos");
    };
    try {
        if (raw->is_string()) {
            withParsed<Obj>(textOf(*raw), [&](const Obj &decoded) {
                if (!decoded.is_array())
                    throw MyJsonTypeError(std::string("\"addInfos\": expected a list, got ") + decoded.type_name());
                readList(decoded);
            });
        } else if (raw->is_array()) {
            readList(*raw);
        } else {
            addInfos.clear();
        }
    } catch (const std::exception &e) {
        // The quick reader passes the failure on to its caller instead of logging it; the other
        // reader logs it and goes on to accept the record.
        if constexpr (isQuick<Obj>)
            throw;
        else
            logRecordError("json['addInfos']解析失败", errorText(e), raw->is_string() ? fromUtf8(textOf(*raw)) : dumpJson(*raw));
    }
    return true;
}

bool SongAudioSrcInfo_c::oFromJsonStr(const QString &text) { return mysrc_detail::readInfoJsonText(*this, view(text.toUtf8())); }

// The items' hashes are added up, so order does not count: a, b and b, a hash alike, and a
// matching hash does not prove equal lists.
size_t SongAudioSrcInfo_c::hashCode() const
{
    size_t h = qHashMulti(0, int(type), size, duration, MyAudioQuality_c::toCode(quality));
    h += hashOpt(hash_md5) + hashOpt(hash_sha1);
    for (const QString &item : addInfos)
        h += qHash(item);
    return h;
}

// Replaces the first item and keeps the rest: a, b with c gives c, b. An empty list gets the item
// as its first. The result is true in both cases.
bool SongAudioSrcInfo_c::setAddInfoItem(const QString &item)
{
    if (addInfos.isEmpty())
        addInfos << item;
    else
        addInfos[0] = item;
    return true;
}

// ---- SongVideoSrcInfo_c

void SongVideoSrcInfo_c::writeJson(MyJsonWriter &w) const
{
    if (!beginInfo(w, type))
        return;
    w.key("size").integer(size);
    w.key("duration").integer(duration);
    w.key("bitrate").real(bitrate);
    w.key("height").real(height);
    w.key("width").real(width);
    w.key("fps").real(fps);
    w.key("add_biliPage").integer(add_biliPage);
    w.endObject();
}

ordered_json SongVideoSrcInfo_c::toJson() const { return infoJson(*this); }

template <class Obj>
bool SongVideoSrcInfo_c::oFromJson(const Obj &obj)
{
    if (!mySrcInfoReadType(obj, type) || !SongAudioSrcInfo_c::acceptsKind(type))
        return false;
    // Absent values stay absent here, where the audio record stores -1 for size and duration.
    size = getOptInt(obj, "size");
    duration = getOptInt(obj, "duration");
    bitrate = getOptReal(obj, "bitrate");
    height = getOptReal(obj, "height");
    width = getOptReal(obj, "width");
    fps = getOptReal(obj, "fps");
    add_biliPage = getOptInt(obj, "add_biliPage");
    return true;
}

bool SongVideoSrcInfo_c::oFromJsonStr(const QString &text) { return mysrc_detail::readInfoJsonText(*this, view(text.toUtf8())); }

// A plain sum, so swapped fields collide: 1920 × 1080 and 1080 × 1920 hash alike, and operator==
// separates them.
size_t SongVideoSrcInfo_c::hashCode() const
{
    return qHash(int(type)) + hashOpt(size) + hashOpt(duration) + hashReal(bitrate) + hashReal(height)
        + hashReal(width) + hashReal(fps) + hashOpt(add_biliPage);
}

// Written out because a defaulted comparison would use == on the reals and split records holding
// NaN. A field added to the record has to be added here by hand.
bool SongVideoSrcInfo_c::operator==(const SongVideoSrcInfo_c &o) const
{
    return type == o.type && size == o.size && duration == o.duration && sameReal(bitrate, o.bitrate)
        && sameReal(height, o.height) && sameReal(width, o.width) && sameReal(fps, o.fps)
        && add_biliPage == o.add_biliPage;
}

// ---- WebdavSrcInfo_c

void WebdavSrcInfo_c::writeJson(MyJsonWriter &w) const
{
    if (!beginInfo(w, type))
        return;
    w.key("path").string(path);
    w.endObject();
}

ordered_json WebdavSrcInfo_c::toJson() const { return infoJson(*this); }

template <class Obj>
bool WebdavSrcInfo_c::oFromJson(const Obj &obj)
{
    // There is no acceptsKind test here: a kind whose word is known is enough, even one the audio
    // record refuses.
    if (!mySrcInfoReadType(obj, type))
        return false;
    path = getStr(obj, "path");
    return true;
}

bool WebdavSrcInfo_c::oFromJsonStr(const QString &text) { return mysrc_detail::readInfoJsonText(*this, view(text.toUtf8())); }

size_t WebdavSrcInfo_c::hashCode() const { return qHashMulti(0, int(type), path); }

// ---- LyricSrcInfo_c

void LyricSrcInfo_c::writeJson(MyJsonWriter &w) const
{
    if (!beginInfo(w, type))
        return;
    w.key("src_position").string(src_position);
    w.endObject();
}

ordered_json LyricSrcInfo_c::toJson() const { return infoJson(*this); }

template <class Obj>
bool LyricSrcInfo_c::oFromJson(const Obj &obj)
{
    if (!mySrcInfoReadType(obj, type))
        return false;
    src_position = getOptStr(obj, "src_position");
    return true;
}

bool LyricSrcInfo_c::oFromJsonStr(const QString &text) { return mysrc_detail::readInfoJsonText(*this, view(text.toUtf8())); }

size_t LyricSrcInfo_c::hashCode() const { return qHash(int(type)) + hashOpt(src_position); }

// ---- SongAppendLyricInfo_c

void SongAppendLyricInfo_c::writeJson(MyJsonWriter &w) const
{
    if (!beginInfo(w, type))
        return;
    w.key("offset").real(offset);
    w.endObject();
}

ordered_json SongAppendLyricInfo_c::toJson() const { return infoJson(*this); }

template <class Obj>
bool SongAppendLyricInfo_c::oFromJson(const Obj &obj)
{
    if (!mySrcInfoReadType(obj, type))
        return false;
    offset = getOptReal(obj, "offset");
    return true;
}

bool SongAppendLyricInfo_c::oFromJsonStr(const QString &text) { return mysrc_detail::readInfoJsonText(*this, view(text.toUtf8())); }

// The offset goes through hashReal to match sameReal in the comparison below.
size_t SongAppendLyricInfo_c::hashCode() const { return qHash(int(type)) + hashReal(offset); }

bool SongAppendLyricInfo_c::operator==(const SongAppendLyricInfo_c &o) const
{
    return type == o.type && sameReal(offset, o.offset);
}

// The reader bodies are in this .cpp, so other files can link only to the pairs listed here; a
// further record or JSON type needs its own line or the link fails.
template bool SongAudioSrcInfo_c::oFromJson(const ordered_json &);
template bool SongAudioSrcInfo_c::oFromJson(const MyJsonNode &);
template bool SongVideoSrcInfo_c::oFromJson(const ordered_json &);
template bool SongVideoSrcInfo_c::oFromJson(const MyJsonNode &);
template bool WebdavSrcInfo_c::oFromJson(const ordered_json &);
template bool WebdavSrcInfo_c::oFromJson(const MyJsonNode &);
template bool LyricSrcInfo_c::oFromJson(const ordered_json &);
template bool LyricSrcInfo_c::oFromJson(const MyJsonNode &);
template bool SongAppendLyricInfo_c::oFromJson(const ordered_json &);
template bool SongAppendLyricInfo_c::oFromJson(const MyJsonNode &);
