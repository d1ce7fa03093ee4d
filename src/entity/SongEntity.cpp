/*
 * Reads and writes songs as JSON and derives the keys by which their audio sources are identified
 * and compared. Inside a song, the info, the single sources and the source lists are themselves
 * JSON or source text held in strings, so reading and writing work in layers. Lists are first
 * tried with a quick reader that gives up silently on anything unusual; the text is then read
 * again from the start by the nlohmann parser, which does the logging. Both readers share the
 * fromJson templates, and both writers, toJson and appendUtf8, must keep the same keys in the same
 * order.
 */
#include "SongEntity.h"

#include "MyEntityJson.h"
#include "MyGlobalUtil_c.h"
#include "MyJsonWriter.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QVarLengthArray>

using namespace myjson;

namespace {

// Reads the nested JSON text of a source list ("audio", "video") into `out`. A value that is not
// the text of an array of texts is logged; the sources read before the failure stay.
template <class Obj, class Info>
void readSrcList(const Obj &value, QList<MySrc_c<Info>> &out)
{
    // Faults are handled here so that one bad source list does not cost the whole song. Since
    // `out` is filled in place, what was appended before the fault stays with the caller.
    try {
        if (!value.is_string())
            throw MyJsonTypeError(std::string("expected the text of a list, got ") + value.type_name());
        const std::string_view text = textOf(value);
        // An empty text means no sources and is not treated as an error; parsing it would fail and
        // be logged.
        if (text.empty())
            return;
        withParsed<Obj>(text, [&out](const Obj &list) {
            if (!list.is_array())
                throw MyJsonTypeError(std::string("expected a list, got ") + list.type_name());
            out.reserve(qsizetype(list.size()));
            for (const auto &item : list) {
                if (!item.is_string())
                    throw MyJsonTypeError(std::string("expected a source text, got ") + item.type_name());
                out << MySrc_c<Info>::template fromUtf8<Obj>(textOf(item));
            }
        });
    } catch (const std::exception &e) {
        // With the quick reader the fault must leave this function: quickList then drops its
        // result and the list is read again through nlohmann, where the same fault is logged once.
        // Logging here as well would report it twice.
        if constexpr (isQuick<Obj>)
            throw;
        else
            logRecordError("json 解析错误", errorText(e), value.is_string() ? fromUtf8(textOf(value)) : dumpJson(value));
    }
}

// A missing key gives a default source. A present one must be a text, which is then read by the
// source type's own reader.
template <class Info, class Obj>
MySrc_c<Info> readSrc(const Obj &obj, const char *key)
{
    const Obj *v = find(obj, key);
    if (!v)
        return MySrc_c<Info>();
    return MySrc_c<Info>::template fromUtf8<Obj>(toUtf8Ref(*v, key));
}

// Appends the JSON text of an array of the sources' text forms.
template <class Info>
void appendSrcListText(std::string &out, const QList<MySrc_c<Info>> &list)
{
    // Reused from call to call to save allocations. It has to be a different buffer from `nested`
    // in SongEntity_c::appendUtf8, because that one is passed in as `out` while this one is being
    // filled.
    thread_local std::string item;
    MyJsonWriter w(out);
    w.beginArray();
    for (const auto &s : list) {
        item.clear();
        s.appendUtf8(item);
        w.string(item);
    }
    w.endArray();
}

template <class Info>
QStringList srcTexts(const QList<MySrc_c<Info>> &list)
{
    QStringList out;
    out.reserve(list.size());
    for (const auto &s : list)
        out << s.toString();
    return out;
}

} // namespace

// ---- SongInfoEntity_c

template <class Obj>
SongInfoEntity_c SongInfoEntity_c::fromJson(const Obj &obj)
{
    SongInfoEntity_c i;
    i.name = getStr(obj, "name");
    i.artist = getStr(obj, "artist");
    i.album = getStr(obj, "album");
    i.listen_num = getInt(obj, "listen_num", 0);
    // Duration and the times stay optional, so an unknown value is kept apart from 0 and goes
    // through optToJson when written back.
    i.duration = getOptInt(obj, "duration");
    i.created_time = getOptInt(obj, "created_time");
    i.lasted_time = getOptInt(obj, "lasted_time");
    i.append_time = getOptInt(obj, "append_time");
    return i;
}

SongInfoEntity_c SongInfoEntity_c::fromUtf8(std::string_view text)
{
    // The last argument is the record to fall back on when the text cannot be read, so callers get
    // a default info instead of an exception.
    return readJsonText(text, recordLog(), "json 解析错误", fromJson<ordered_json>, SongInfoEntity_c());
}

// The temporary UTF-8 array lives until the end of the full expression, which keeps the view valid
// for the whole call. Storing the view in a variable first would leave it dangling.
SongInfoEntity_c SongInfoEntity_c::fromJsonStr(const QString &text) { return fromUtf8(view(text.toUtf8())); }

ordered_json SongInfoEntity_c::toJson() const
{
    ordered_json j;
    j["name"] = toStd(name);
    j["artist"] = toStd(artist);
    j["album"] = toStd(album);
    j["listen_num"] = listen_num;
    j["duration"] = optToJson(duration);
    j["created_time"] = optToJson(created_time);
    j["lasted_time"] = optToJson(lasted_time);
    j["append_time"] = optToJson(append_time);
    return j;
}

QString SongInfoEntity_c::toString() const { return QString::fromStdString(toUtf8()); }

std::string SongInfoEntity_c::toUtf8() const
{
    std::string out;
    appendUtf8(out);
    return out;
}

// Appends without clearing `out`, so a caller can build a larger text in one buffer. A key added
// here must be added to toJson at the same place, or the two outputs differ.
void SongInfoEntity_c::appendUtf8(std::string &out) const
{
    MyJsonWriter w(out);
    w.beginObject();
    w.key("name").string(name);
    w.key("artist").string(artist);
    w.key("album").string(album);
    w.key("listen_num").integer(listen_num);
    w.key("duration").integer(duration);
    w.key("created_time").integer(created_time);
    w.key("lasted_time").integer(lasted_time);
    w.key("append_time").integer(append_time);
    w.endObject();
}

// ---- SongEntity_c: JSON

template <class Obj>
SongEntity_c SongEntity_c::fromJson(const Obj &obj)
{
    SongEntity_c s;
    // Through nlohmann, faults in the two source lists are logged and reading goes on, whereas a
    // wrong type in a plain field such as "sid" throws and loses the song.
    if (const Obj *v = find(obj, "audio"))
        readSrcList(*v, s.audio);
    if (const Obj *v = find(obj, "video"))
        readSrcList(*v, s.video);
    s.sid = getInt(obj, "sid", -1);
    s.name = getStr(obj, "name");
    s.artist = getStr(obj, "artist");
    s.type = getInt(obj, "type", -1);
    // Name and artist must be read before this point, as a song without "info" borrows them:
    // {"name":"A","artist":"B"} gives an info with name "A", artist "B" and defaults elsewhere. An
    // "info" that is present but unreadable falls back to an empty info instead.
    if (const Obj *v = find(obj, "info"))
        s.info = readJsonTextAs<Obj>(toUtf8Ref(*v, "info"), recordLog(), "json 解析错误", SongInfoEntity_c::fromJson<Obj>, SongInfoEntity_c());
    else
        s.info = SongInfoEntity_c{.name = s.name, .artist = s.artist};
    s.icon = readSrc<MySrcInfo_c>(obj, "icon");
    s.lyric = readSrc<SongAppendLyricInfo_c>(obj, "lyric");
    s.script = readSrc<MySrcInfo_c>(obj, "script");
    return s;
}

// The template bodies are in this source file, so other files can link only against the
// instantiations listed here. Another JSON type needs its own lines, placed after the definitions.
template SongInfoEntity_c SongInfoEntity_c::fromJson(const ordered_json &);
template SongInfoEntity_c SongInfoEntity_c::fromJson(const MyJsonNode &);
template SongEntity_c SongEntity_c::fromJson(const ordered_json &);
template SongEntity_c SongEntity_c::fromJson(const MyJsonNode &);

SongEntity_c SongEntity_c::fromUtf8(std::string_view text)
{
    return readJsonText(text, recordLog(), "json 解析错误", fromJson<ordered_json>, SongEntity_c());
}

SongEntity_c SongEntity_c::fromJsonStr(const QString &text) { return fromUtf8(view(text.toUtf8())); }

namespace {

// The songs of a well-formed list through the quick reader, one song at a time; nothing when
// the text holds anything the quick reader leaves to nlohmann, or anything the nlohmann reader
// would log (a song read through nlohmann then gives the exact result and messages).
std::optional<QList<SongEntity_c>> quickList(std::string_view text)
{
    QList<SongEntity_c> out;
    try {
        MyJsonScratch scratch;
        size_t pos = text.find_first_not_of(" \t\n\r");
        if (pos == std::string_view::npos || text[pos] != '[')
            return std::nullopt;
        pos = text.find_first_not_of(" \t\n\r", pos + 1);
        // The empty list is handled on its own because the loop below expects a song first.
        if (pos != std::string_view::npos && text[pos] == ']') {
            ++pos;
        } else {
            for (;;) {
                // Moves `pos` past the song just parsed. The node belongs to the scratch document,
                // so it is turned into a record before the next song is parsed.
                const MyJsonNode &song = scratch.doc().parseAt(text, pos, 1);
                if (!song.is_object())
                    return std::nullopt;
                out << SongEntity_c::fromJson(song);
                pos = text.find_first_not_of(" \t\n\r", pos);
                if (pos == std::string_view::npos)
                    return std::nullopt;
                if (text[pos] == ']') {
                    ++pos;
                    break;
                }
                if (text[pos] != ',')
                    return std::nullopt;
                ++pos;
            }
        }
        // Only white space may follow the closing bracket; "[] x" is left to the full parser,
        // which reports it.
        if (text.find_first_not_of(" \t\n\r", pos) != std::string_view::npos)
            return std::nullopt;
    } catch (const MyJsonGiveUp &) {
        return std::nullopt;
    } catch (const std::exception &) {
        // A type error from fromJson ends here too. Nothing is logged, since the second reading
        // meets the same fault and reports it.
        return std::nullopt;
    }
    return out;
}

} // namespace

// All or nothing: a fault in the fifth song also discards the four before it. The result is then
// empty of value, which lets a caller tell a failed read from "[]", which gives a list of length
// 0.
std::optional<QList<SongEntity_c>> SongEntity_c::listFromUtf8(std::string_view text)
{
    if (std::optional<QList<SongEntity_c>> quick = quickList(text))
        return quick;
    // Each song is read as soon as the parser has it and is not kept as JSON: a list of
    // thousands of songs never stands whole as a JSON tree beside its records.
    using Event = ordered_json::parse_event_t;
    QList<SongEntity_c> out;
    const auto onEvent = [&out](int depth, Event event, ordered_json &parsed) {
        if (event == Event::object_start || event == Event::array_start) {
            // `depth` counts the containers already open, so the outer array arrives with 0 and is
            // level 1. Checking at the opening bracket stops deep nesting before it is built, and
            // the parse error thrown is caught below like that of malformed text.
            if (depth + 1 > maxDepth)
                throw nlohmann::json::parse_error::create(101, 0, "JSON nested too deeply", nullptr);
            if (depth == 0 && event == Event::object_start)
                throw MyJsonTypeError("expected a list of songs, got object");
        }
        // Depth 1 marks the direct elements of the outer array. Containers and values inside a
        // song arrive with depth 2 or more and must be kept until the song closes. Returning false
        // then discards the song's tree, since its record is already in `out`.
        if (depth == 1 && (event == Event::object_end || event == Event::array_end || event == Event::value)) {
            out << fromJson(parsed);   // anything but an object fails the list
            return false;
        }
        return true;
    };
    try {
        // After a good read this array is empty, its elements having been discarded by the
        // callback. Only its kind matters: a lone number or text, which the callback lets through,
        // is rejected here.
        const ordered_json top = ordered_json::parse(text.begin(), text.end(), onEvent);
        if (!top.is_array())
            throw MyJsonTypeError(std::string("expected a list of songs, got ") + top.type_name());
        return out;
    } catch (const std::exception &e) {
        logRecordError("json 解析错误", errorText(e), myjson::fromUtf8(text));
    }
    return std::nullopt;
}

std::optional<QList<SongEntity_c>> SongEntity_c::listFromJsonStr(const QString &text)
{
    return listFromUtf8(view(text.toUtf8()));
}

std::string SongEntity_c::listToUtf8(const QList<SongEntity_c> &songs)
{
    // The same text as the dump of an array of the songs, without building that array.
    std::string out = "[";
    for (qsizetype i = 0; i < songs.size(); ++i) {
        if (i > 0)
            out += ',';
        songs[i].appendUtf8(out);
    }
    out += ']';
    return out;
}

QString SongEntity_c::listToJsonStr(const QList<SongEntity_c> &songs) { return QString::fromStdString(listToUtf8(songs)); }

ordered_json SongEntity_c::toJson() const
{
    ordered_json j;
    j["sid"] = sid;
    j["name"] = toStd(name);
    j["artist"] = toStd(artist);
    j["type"] = type;
    // The nested parts are stored as strings, not as objects, because fromJson expects texts
    // there. As a result their quotes are escaped in the final output:
    // "info":"{\"name\":\"A\",...}".
    j["info"] = info.toUtf8();
    j["icon"] = icon.toUtf8();
    std::string list;
    appendSrcListText(list, audio);
    j["audio"] = list;
    // The assignment above copied the text, so the buffer can be cleared and used for the second
    // list.
    list.clear();
    appendSrcListText(list, video);
    j["video"] = list;
    j["lyric"] = lyric.toUtf8();
    j["script"] = script.toUtf8();
    return j;
}

QString SongEntity_c::toString() const
{
    std::string out;
    appendUtf8(out);
    return QString::fromStdString(out);
}

void SongEntity_c::appendUtf8(std::string &out) const
{
    MyJsonWriter w(out);
    w.beginObject();
    w.key("sid").integer(sid);
    w.key("name").string(name);
    w.key("artist").string(artist);
    w.key("type").integer(type);
    // The nested texts are written into one buffer first, then as strings.
    thread_local std::string nested;
    // One buffer serves all six nested texts, which works because each is copied into the output
    // before the next clears it.
    const auto text = [&w](const char *key, const auto &write) {
        nested.clear();
        write(nested);
        w.key(key).string(nested);
    };
    text("info", [this](std::string &o) { info.appendUtf8(o); });
    text("icon", [this](std::string &o) { icon.appendUtf8(o); });
    text("audio", [this](std::string &o) { appendSrcListText(o, audio); });
    text("video", [this](std::string &o) { appendSrcListText(o, video); });
    text("lyric", [this](std::string &o) { lyric.appendUtf8(o); });
    text("script", [this](std::string &o) { script.appendUtf8(o); });
    w.endObject();
}
QStringList SongEntity_c::audioToJson() const { return srcTexts(audio); }
QStringList SongEntity_c::videoToJson() const { return srcTexts(video); }

// Without a new sid the copy keeps the old one, so putting it into the same list would leave two
// songs with one sid.
SongEntity_c SongEntity_c::copyWith(std::optional<qint64> newSid) const
{
    SongEntity_c s = *this;
    if (newSid)
        s.sid = *newSid;
    return s;
}

// Draws from 0 to 99,999,999, so a result never equals the default sid of -1. With a list it draws
// again until no song there has the number, scanning the list for each draw; with a null list the
// first draw is returned unchecked.
qint64 SongEntity_c::randSid(const QList<SongEntity_c> *list)
{
    for (;;) {
        const qint64 sid = QRandomGenerator::global()->bounded(100000000);
        if (!list || std::none_of(list->begin(), list->end(), [sid](const SongEntity_c &s) { return s.sid == sid; }))
            return sid;
    }
}

// ---- SongEntity_c: audio sources

namespace {

// The MD5 in hex of the word (ASCII) followed by the text: the text's Latin-1 bytes when the
// whole is ASCII, else "\0u8" and its UTF-8.
QString md5Key(std::string_view word, QStringView text)
{
    // Only the text is tested; the word must be ASCII, as every caller's is expected to be.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (ascii) {
        // Filled by hand to avoid a temporary string: up to 512 bytes stay on the stack, longer
        // input goes to the heap.
        QVarLengthArray<char, 512> bytes(qsizetype(word.size()) + text.size());
        std::copy(word.cbegin(), word.cend(), bytes.begin());
        std::transform(text.cbegin(), text.cend(), bytes.begin() + word.size(), [](QChar c) { return char(c.unicode()); });
        hash.addData(QByteArrayView(bytes.constData(), bytes.size()));
    } else {
        // The marker comes before the word, so the split between word and text does not matter:
        // ("x", "é") and ("", "xé") give the same key. The length 3 is explicit because the marker
        // starts with a zero byte, where a C string would end.
        hash.addData(QByteArrayView("\0u8", 3));
        hash.addData(QByteArrayView(word.data(), qsizetype(word.size())));
        hash.addData(text.toUtf8());
    }
    // A view into the hash object, valid only while `hash` exists and is unchanged. Each byte
    // becomes two digits, high half first: 0x3f gives "3f".
    const QByteArrayView digest = hash.resultView();
    constexpr char hex[] = "0123456789abcdef";
    char out[32];
    for (qsizetype i = 0; i < 16; ++i) {
        out[2 * i] = hex[(uchar(digest[i]) >> 4) & 0xf];
        out[2 * i + 1] = hex[uchar(digest[i]) & 0xf];
    }
    return QString::fromLatin1(out, 32);
}

} // namespace

QString SongEntity_c::audioSrcToKey(const SongAudioSrc_c &src)
{
    QString text;
    switch (src.info.type) {
    case MySrcType_e::Bili:
        // value(0) gives an empty string when there is no extra info, where indexing an empty list
        // would be out of bounds.
        text = QStringLiteral("bili") + src.info.addInfos.value(0) + src.src;
        break;
    case MySrcType_e::Webdav: {
        const WebdavSrc_c inner = WebdavSrc_c::fromString(src.src);
        text = QStringLiteral("webdav") + inner.info.typeStr() + inner.info.path + inner.src;
        break;
    }
    case MySrcType_e::Undefined:
        return md5Key({}, src.src);
    default:
        // A scan keys thousands of covers: the word and the path are hashed as they are.
        return md5Key(mySrcTypeWordUtf8(src.info.type), src.src);
    }
    return md5Key({}, text);
}

// Gives a readable key for comparing sources, unlike the hash from audioSrcToKey. The lengths keep
// joined fields apart: "ab" with "c" ends in "2:abc", "a" with "bc" in "1:abc". For Webdav only
// the path and the inner source count, not the inner type.
QString SongEntity_c::audioSrcMatchKey(const SongAudioSrc_c &src)
{
    // kind "|" [kind's fields, length-prefixed where another field follows] value
    QString key = QString::number(int(src.info.type)) + u'|';
    switch (src.info.type) {
    case MySrcType_e::Webdav: {
        const WebdavSrc_c inner = WebdavSrc_c::fromString(src.src);
        return key + QString::number(inner.info.path.size()) + u':' + inner.info.path + inner.src;
    }
    // The signs separate a missing extra info from an empty one: for source "x" the key ends in
    // "-x" or "+0:x".
    case MySrcType_e::Bili:
        if (src.info.addInfos.isEmpty())
            return key + u'-' + src.src;
        return key + u'+' + QString::number(src.info.addInfos[0].size()) + u':' + src.info.addInfos[0] + src.src;
    default:
        return key + src.src;
    }
}

bool SongEntity_c::contrastAudioSrc(const SongAudioSrc_c &a, const SongAudioSrc_c &b)
{
    if (a.info.type != b.info.type)
        return false;
    // For these kinds the match key is just the kind and the source text, so comparing the texts
    // gives the same answer without building two strings.
    if (a.info.type != MySrcType_e::Webdav && a.info.type != MySrcType_e::Bili)
        return a.src == b.src;
    return audioSrcMatchKey(a) == audioSrcMatchKey(b);
}

bool SongEntity_c::contrastAudioSrc(const std::optional<SongAudioSrc_c> &a, const std::optional<SongAudioSrc_c> &b)
{
    // Two absent sources match each other; an absent one never matches a present one, even if that
    // one is empty.
    if (!a || !b)
        return !a && !b;
    return contrastAudioSrc(*a, *b);
}

// Gives a default source for a song without audio; tryGetAudioSrc(0) tells that case apart.
SongAudioSrc_c SongEntity_c::getAudioSrc() const { return audio.isEmpty() ? SongAudioSrc_c() : audio.first(); }

std::optional<SongAudioSrc_c> SongEntity_c::tryGetAudioSrc(qsizetype index) const
{
    if (index < 0 || index >= audio.size())
        return std::nullopt;
    return audio[index];
}

MySrcType_e SongEntity_c::getAudioSrcType(qsizetype index) const
{
    return index < 0 || index >= audio.size() ? MySrcType_e::Undefined : audio[index].info.type;
}

QString SongEntity_c::getAudioSrcName(const SongAudioSrc_c &src)
{
    // A Webdav source holds another source as text, so the file name has to come from the path
    // inside it.
    if (src.info.type == MySrcType_e::Webdav)
        return getFileName(WebdavSrc_c::fromString(src.src).info.path);
    return getFileName(src.src);
}

bool SongEntity_c::isAudioSrcEmpty() const
{
    // Also true for a song with no sources at all, as all_of holds on an empty list. One source
    // with a text is enough to make it false.
    return std::all_of(audio.cbegin(), audio.cend(), [](const SongAudioSrc_c &s) { return s.src.isEmpty(); });
}

bool SongEntity_c::canDonwloadSrc(MySrcType_e type)
{
    switch (type) {
    case MySrcType_e::Webdav:
    case MySrcType_e::MyId:
    case MySrcType_e::UrlLink:
    case MySrcType_e::MyLink:
    case MySrcType_e::MyCos:
        return true;
    // Kinds not listed above, including ones added to the enum later, count as not downloadable
    // until they get a case here.
    default:
        return false;
    }
}
