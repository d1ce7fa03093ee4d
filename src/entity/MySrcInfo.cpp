#include "MySrcInfo.h"

#include "MyEntityJson.h"

#include <QHash>

#include <cmath>

using namespace myjson;

namespace {

size_t hashReal(const std::optional<double> &d)
{
    return d ? qHash(std::isnan(*d) ? 0.0 : *d) : 0;
}

bool sameReal(const std::optional<double> &a, const std::optional<double> &b)
{
    if (a && b && std::isnan(*a) && std::isnan(*b))
        return true;
    return a == b;
}

size_t hashOpt(const std::optional<qint64> &v) { return v ? qHash(*v) : 0; }
size_t hashOpt(const std::optional<QString> &v) { return v ? qHash(*v) : 0; }

} // namespace

// ---- shared

bool mySrcInfoReadType(const ordered_json &obj, MySrcType_e &type)
{
    const ordered_json *v = find(obj, "type");
    if (!v)
        return false;
    if (!v->is_string())
        throw MyJsonTypeError(std::string("\"type\": expected a text, got ") + v->type_name());
    const std::optional<MySrcType_e> t = MySrcTypeStr_e::toType(std::string_view(v->get_ref<const std::string &>()));
    if (!t)
        return false;
    type = *t;
    return true;
}

ordered_json mySrcInfoTypeJson(MySrcType_e type)
{
    ordered_json j = ordered_json::object();
    if (type != MySrcType_e::Undefined)
        j["type"] = std::string(mySrcTypeWordUtf8(type));
    return j;
}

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
        throw MyJsonTypeError(std::string("expected an object, got ") + j.type_name());
    } catch (const std::exception &e) {
        logInfoError(e, text);
    }
    return std::nullopt;
}

} // namespace mysrc_detail

// ---- MySrcInfo_c

bool MySrcInfo_c::oFromJsonStr(const QString &text) { return mysrc_detail::readInfoJsonText(*this, view(text.toUtf8())); }

size_t MySrcInfo_c::hashCode() const { return qHash(int(type)); }

// ---- SongAudioSrcInfo_c

bool SongAudioSrcInfo_c::acceptsKind(MySrcType_e t)
{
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

ordered_json SongAudioSrcInfo_c::toJson() const
{
    ordered_json j = mySrcInfoTypeJson(type);
    if (type == MySrcType_e::Undefined)
        return j;
    j["size"] = size;
    j["duration"] = duration;
    j["quality"] = MyAudioQuality_c::toCode(quality);
    ordered_json items = ordered_json::array();
    for (const QString &item : addInfos)
        items.push_back(toStd(item));
    j["addInfos"] = dumpJsonStd(items);
    j["hash_md5"] = optToJson(hash_md5);
    j["hash_sha1"] = optToJson(hash_sha1);
    return j;
}

bool SongAudioSrcInfo_c::oFromJson(const ordered_json &obj)
{
    if (!mySrcInfoReadType(obj, type) || !acceptsKind(type))
        return false;
    size = getInt(obj, "size", -1);
    duration = getInt(obj, "duration", -1);
    const ordered_json *q = find(obj, "quality");
    quality = q ? MyAudioQuality_c::fromCode(toInt(*q, "quality")) : MyAudioQuality_e::Undefined;
    hash_md5 = getOptStr(obj, "hash_md5");
    hash_sha1 = getOptStr(obj, "hash_sha1");

    // A list, or (as written) the JSON text of a list; any other value empties the list. A bad
    // list is logged and the source is still accepted with the items read so far.
    const auto raw = obj.find("addInfos");
    if (raw == obj.end())
        return true;
    try {
        ordered_json decoded;
        const ordered_json *list = &*raw;
        if (raw->is_string()) {
            decoded = parse(raw->get_ref<const std::string &>());
            if (!decoded.is_array())
                throw MyJsonTypeError(std::string("\"addInfos\": expected a list, got ") + decoded.type_name());
            list = &decoded;
        } else if (!raw->is_array()) {
            addInfos.clear();
            return true;
        }
        addInfos.clear();
        for (const auto &item : *list)
            addInfos << toStr(item, "addInfos");
    } catch (const std::exception &e) {
        logRecordError("json['addInfos']解析失败", errorText(e),
                       raw->is_string() ? fromUtf8(raw->get_ref<const std::string &>()) : dumpJson(*raw));
    }
    return true;
}

bool SongAudioSrcInfo_c::oFromJsonStr(const QString &text) { return mysrc_detail::readInfoJsonText(*this, view(text.toUtf8())); }

size_t SongAudioSrcInfo_c::hashCode() const
{
    size_t h = qHashMulti(0, int(type), size, duration, MyAudioQuality_c::toCode(quality));
    h += hashOpt(hash_md5) + hashOpt(hash_sha1);
    for (const QString &item : addInfos)
        h += qHash(item);
    return h;
}

bool SongAudioSrcInfo_c::setAddInfoItem(const QString &item)
{
    if (addInfos.isEmpty())
        addInfos << item;
    else
        addInfos[0] = item;
    return true;
}

// ---- SongVideoSrcInfo_c

ordered_json SongVideoSrcInfo_c::toJson() const
{
    ordered_json j = mySrcInfoTypeJson(type);
    if (type == MySrcType_e::Undefined)
        return j;
    j["size"] = optToJson(size);
    j["duration"] = optToJson(duration);
    j["bitrate"] = optToJson(bitrate);
    j["height"] = optToJson(height);
    j["width"] = optToJson(width);
    j["fps"] = optToJson(fps);
    j["add_biliPage"] = optToJson(add_biliPage);
    return j;
}

bool SongVideoSrcInfo_c::oFromJson(const ordered_json &obj)
{
    if (!mySrcInfoReadType(obj, type) || !SongAudioSrcInfo_c::acceptsKind(type))
        return false;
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

size_t SongVideoSrcInfo_c::hashCode() const
{
    return qHash(int(type)) + hashOpt(size) + hashOpt(duration) + hashReal(bitrate) + hashReal(height)
        + hashReal(width) + hashReal(fps) + hashOpt(add_biliPage);
}

bool SongVideoSrcInfo_c::operator==(const SongVideoSrcInfo_c &o) const
{
    return type == o.type && size == o.size && duration == o.duration && sameReal(bitrate, o.bitrate)
        && sameReal(height, o.height) && sameReal(width, o.width) && sameReal(fps, o.fps)
        && add_biliPage == o.add_biliPage;
}

// ---- WebdavSrcInfo_c

ordered_json WebdavSrcInfo_c::toJson() const
{
    ordered_json j = mySrcInfoTypeJson(type);
    if (type != MySrcType_e::Undefined)
        j["path"] = toStd(path);
    return j;
}

bool WebdavSrcInfo_c::oFromJson(const ordered_json &obj)
{
    if (!mySrcInfoReadType(obj, type))
        return false;
    path = getStr(obj, "path");
    return true;
}

bool WebdavSrcInfo_c::oFromJsonStr(const QString &text) { return mysrc_detail::readInfoJsonText(*this, view(text.toUtf8())); }

size_t WebdavSrcInfo_c::hashCode() const { return qHashMulti(0, int(type), path); }

// ---- LyricSrcInfo_c

ordered_json LyricSrcInfo_c::toJson() const
{
    ordered_json j = mySrcInfoTypeJson(type);
    if (type != MySrcType_e::Undefined)
        j["src_position"] = optToJson(src_position);
    return j;
}

bool LyricSrcInfo_c::oFromJson(const ordered_json &obj)
{
    if (!mySrcInfoReadType(obj, type))
        return false;
    src_position = getOptStr(obj, "src_position");
    return true;
}

bool LyricSrcInfo_c::oFromJsonStr(const QString &text) { return mysrc_detail::readInfoJsonText(*this, view(text.toUtf8())); }

size_t LyricSrcInfo_c::hashCode() const { return qHash(int(type)) + hashOpt(src_position); }

// ---- SongAppendLyricInfo_c

ordered_json SongAppendLyricInfo_c::toJson() const
{
    ordered_json j = mySrcInfoTypeJson(type);
    if (type != MySrcType_e::Undefined)
        j["offset"] = optToJson(offset);
    return j;
}

bool SongAppendLyricInfo_c::oFromJson(const ordered_json &obj)
{
    if (!mySrcInfoReadType(obj, type))
        return false;
    offset = getOptReal(obj, "offset");
    return true;
}

bool SongAppendLyricInfo_c::oFromJsonStr(const QString &text) { return mysrc_detail::readInfoJsonText(*this, view(text.toUtf8())); }

size_t SongAppendLyricInfo_c::hashCode() const { return qHash(int(type)) + hashReal(offset); }

bool SongAppendLyricInfo_c::operator==(const SongAppendLyricInfo_c &o) const
{
    return type == o.type && sameReal(offset, o.offset);
}
