/*
 * Converts lyric lines, texts and records to and from JSON, and compares records. Reading goes
 * from the outside in: a record passes its "src" to the text reader, which passes each "lrc" entry
 * to the line reader. Errors inside the text stop at the record, which logs them and reads on;
 * other wrong kinds throw, unless the call came through a fromJsonStr method. Writing a record
 * leaves its text out, so the text has to be written separately.
 */
#include "LyricEntity.h"

#include "MyEntityJson.h"
#include "MyParse_c.h"

#include <QCryptographicHash>

#include <cmath>

using namespace myjson;

namespace {

const MyLogger &log()
{
    static const MyLogger logger(QStringLiteral("LyricStore"));
    return logger;
}

void requireObject(const ordered_json &obj, const char *what)
{
    if (!obj.is_object())
        throw MyJsonTypeError(std::string(what) + ": expected an object, got " + obj.type_name());
}

// A JSON value that holds nothing: null, "", {} or [].
bool isEmptyValue(const ordered_json &v)
{
    // Strings need their own test because the JSON library's empty() is false for every string,
    // even "".
    if (v.is_string())
        return v.get_ref<const std::string &>().empty();
    return v.is_null() || ((v.is_object() || v.is_array()) && v.empty());
}

} // namespace

// ---- LyricSrcItemEntity_c

LyricSrcItemEntity_c LyricSrcItemEntity_c::fromJson(const ordered_json &obj)
{
    requireObject(obj, "lyric line");
    LyricSrcItemEntity_c item;
    const ordered_json *t = find(obj, "time");
    // Only finite numbers are taken, since NaN and infinity have no JSON number form and could not
    // be written back.
    item.time = t && t->is_number() && std::isfinite(t->get<double>()) ? t->get<double>() : 0;
    item.content = getStr(obj, "content");
    return item;
}

ordered_json LyricSrcItemEntity_c::toJson() const
{
    ordered_json j = ordered_json::object();
    j["time"] = time;
    j["content"] = toStd(content);
    return j;
}

void LyricSrcItemEntity_c::offsetTime(QList<LyricSrcItemEntity_c> &lines, double seconds)
{
    if (seconds == 0)
        return;
    // Shifting by 0.5 turns times 0, -1 and 12 into 0, -1 and 12.5, so the -1 mark of an untimed
    // line survives.
    for (LyricSrcItemEntity_c &line : lines)
        if (line.time > 0)
            line.time += seconds;
}

// ---- LyricSrcEntity_c

LyricSrcEntity_c LyricSrcEntity_c::fromJson(const ordered_json &obj)
{
    requireObject(obj, "lyric text");
    LyricSrcEntity_c src;
    src.ti = getStr(obj, "ti");
    src.ar = getStr(obj, "ar");
    src.al = getStr(obj, "al");
    src.by = getStr(obj, "by");
    const ordered_json *lrc = find(obj, "lrc");
    if (!lrc)
        return src;
    // Declared outside the branch because lrc may point to it until the loop below has finished.
    ordered_json fromText;
    if (lrc->is_string()) {
        if (lrc->get_ref<const std::string &>().empty())
            return src;
        fromText = parse(lrc->get_ref<const std::string &>());
        if (!fromText.is_array())
            throw MyJsonTypeError(std::string("\"lrc\": expected a list, got ") + fromText.type_name());
        lrc = &fromText;
    }
    // A list given as text was already checked above; this catches values such as null or a
    // number, which give no lines and no error.
    if (!lrc->is_array())
        return src;
    src.lrc.reserve(qsizetype(lrc->size()));
    for (const ordered_json &line : *lrc)
        src.lrc << LyricSrcItemEntity_c::fromJson(line);
    return src;
}

LyricSrcEntity_c LyricSrcEntity_c::fromJsonStr(const QString &text)
{
    // The bytes are held in a local because view only refers to them; they have to outlive the
    // parsing.
    const QByteArray utf8 = text.toUtf8();
    return readJsonText(view(utf8), log(), "json解析错误", [](const ordered_json &j) { return fromJson(j); },
                        LyricSrcEntity_c());
}

ordered_json LyricSrcEntity_c::toJson() const
{
    // The order of these assignments is the key order in the output, so moving one changes the
    // bytes that jsonMd5 hashes.
    ordered_json j = ordered_json::object();
    j["ti"] = toStd(ti);
    j["ar"] = toStd(ar);
    j["al"] = toStd(al);
    j["by"] = toStd(by);
    ordered_json lines = ordered_json::array();
    for (const LyricSrcItemEntity_c &line : lrc)
        lines.push_back(line.toJson());
    j["lrc"] = std::move(lines);
    return j;
}

QString LyricSrcEntity_c::toJsonStr() const { return dumpJson(toJson()); }

QString LyricSrcEntity_c::jsonMd5() const
{
    const std::string bytes = dumpJsonStd(toJson());
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Md5).toHex());
}

QString LyricSrcEntity_c::toLyricString() const
{
    QString out;
    for (const LyricSrcItemEntity_c &line : lrc) {
        // A line at 0 still gets a stamp; only negative times go without. Lines (12.5, "Hello")
        // and (-1, "Hallo") give a stamped "Hello" followed by a bare "Hallo".
        if (line.time >= 0)
            out += u'[' + MyParse_c::formatLyricTimeStr(line.time) + u']';
        out += line.content;
        out += u'\n';
    }
    return out;
}

// ---- LyricEntity_c

LyricEntity_c LyricEntity_c::fromJson(const ordered_json &obj)
{
    requireObject(obj, "lyric");
    LyricEntity_c r;
    r.lrcid = getInt(obj, "lrcid", -1);
    r.uid = getInt(obj, "uid", -1);
    r.copyright = getInt(obj, "copyright", -1);
    r.state = getInt(obj, "state", -1);
    r.access = getInt(obj, "access", -1);
    r.type = getInt(obj, "type", -1);
    r.name = getStr(obj, "name");
    r.artist = getStr(obj, "artist");
    r.depict = getStr(obj, "depict");
    r.love = getInt(obj, "love", 0);
    r.used = getInt(obj, "used", 0);
    r.infoAvailable = getBool(obj, "infoAvailable", false);
    // src_info arrives as JSON text inside the JSON, the form toJson_noSrc writes; a missing or
    // null value leaves the default info.
    if (const std::optional<QString> info = getOptStr(obj, "src_info"))
        r.src_info.oFromJsonStr(*info);
    // The inner try keeps a broken text from costing the whole record: the fields after it are
    // still read. An empty value is skipped beforehand, so a record that simply has no text logs
    // nothing.
    if (const ordered_json *src = find(obj, "src"); src && !isEmptyValue(*src)) {
        try {
            // Checked here, although the text reader checks too, so that the logged message names
            // the "src" key.
            if (!src->is_object())
                throw MyJsonTypeError(std::string("\"src\": expected an object, got ") + src->type_name());
            r.src = LyricSrcEntity_c::fromJson(*src);
        } catch (const std::exception &e) {
            log().severe(MyLogItem(QStringLiteral("json['src'] 解析错误"), QStringList{errorText(e), dumpJson(*src)}));
            r.src = LyricSrcEntity_c();
        }
    }
    r.src_hash = getOptStr(obj, "src_hash");
    r.srcAvailable = getBool(obj, "srcAvailable", false);
    r.islove = getBool(obj, "islove", false);
    r.isused = getBool(obj, "isused", false);
    r.created_time = getOptInt(obj, "created_time");
    r.lasted_time = getOptInt(obj, "lasted_time");
    return r;
}

LyricEntity_c LyricEntity_c::fromJsonStr(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return readJsonText(view(utf8), log(), "json 解析错误", [](const ordered_json &j) { return fromJson(j); },
                        LyricEntity_c());
}

LyricEntity_c LyricEntity_c::fromServiceJson(const ordered_json &obj)
{
    LyricEntity_c r = fromJson(obj);
    // Only the two kinds that need src_info to find their text are turned into 200; others, such
    // as -1 or 400, keep their type.
    if (r.type == typeLocalFile || r.type == typeSideCar)
        r.type = typeService;
    // Dropped whatever the type is, and only after fromJson, which has already filled it from the
    // input.
    r.src_info = LyricSrcInfo_c();
    return r;
}

ordered_json LyricEntity_c::toJson_noSrc() const
{
    ordered_json j = ordered_json::object();
    j["lrcid"] = lrcid;
    j["uid"] = uid;
    j["copyright"] = copyright;
    j["state"] = state;
    j["access"] = access;
    j["type"] = type;
    j["name"] = toStd(name);
    j["artist"] = toStd(artist);
    j["depict"] = toStd(depict);
    j["love"] = love;
    j["used"] = used;
    j["infoAvailable"] = infoAvailable;
    // Written as a text and not as a nested object, because fromJson reads this key back as a
    // text.
    j["src_info"] = dumpJsonStd(src_info.toJson());
    j["src_hash"] = optToJson(src_hash);
    j["srcAvailable"] = srcAvailable;
    j["islove"] = islove;
    j["isused"] = isused;
    j["created_time"] = optToJson(created_time);
    j["lasted_time"] = optToJson(lasted_time);
    return j;
}

QString LyricEntity_c::toJsonStr_noSrc() const { return dumpJson(toJson_noSrc()); }

LyricEntity_c LyricEntity_c::copyWith(std::optional<qint64> access_, std::optional<qint64> copyright_,
                                      std::optional<QString> depict_) const
{
    // Starts from a full copy, so fields not passed keep their values. An optional that holds ""
    // is still a given value and clears depict.
    LyricEntity_c c = *this;
    if (access_)
        c.access = *access_;
    if (copyright_)
        c.copyright = *copyright_;
    if (depict_)
        c.depict = *depict_;
    return c;
}

bool LyricEntity_c::isSameLyric(const LyricEntity_c &other) const
{
    // The type is compared first because an lrcid counts only within its type: 5 of type 110 and 5
    // of type 200 are different lyrics. Local files go by their path instead, whatever their
    // lrcids are.
    if (type != other.type)
        return false;
    if (type == typeLocalFile)
        return src_info.src_position == other.src_info.src_position;
    return lrcid == other.lrcid;
}

bool LyricEntity_c::addItem(QList<LyricEntity_c> &list, const LyricEntity_c &item)
{
    // std::as_const keeps the loop from detaching a shared list, which would copy it even when the
    // item turns out to be a duplicate. The scan covers the whole list for each new item, so
    // filling a long list this way takes quadratic time.
    for (const LyricEntity_c &r : std::as_const(list))
        if (r.isSameLyric(item))
            return false;
    list << item;
    return true;
}
