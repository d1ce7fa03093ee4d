#include "MyLocalSongRow.h"

#include "MyAudioQuality.h"
#include "MySrcType.h"

#include <charconv>
#include <string>
#include <string_view>

// The writer follows nlohmann::json's dump(-1, ' ', false, replace), which toString uses: keys in
// the order toJson inserts them, no spaces, integers in decimal, absent optionals as null, texts
// as UTF-8 with only '"', '\\' and the control characters escaped (\b \t \n \f \r, the others
// as \u00xx in lower-case hexadecimal). Nested records are JSON texts of their own, escaped again
// as text values.
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendEscapedAscii(std::string &out, char16_t c)
{
    switch (c) {
    case u'"': out += "\\\""; return;
    case u'\\': out += "\\\\"; return;
    case u'\b': out += "\\b"; return;
    case u'\t': out += "\\t"; return;
    case u'\n': out += "\\n"; return;
    case u'\f': out += "\\f"; return;
    case u'\r': out += "\\r"; return;
    default:
        if (c < 0x20) {
            out += "\\u00";
            out += hexDigits[c >> 4];
            out += hexDigits[c & 0xf];
        } else {
            out += char(c);
        }
    }
}

bool needsEscape(char16_t c) { return c < 0x20 || c == u'"' || c == u'\\'; }

// Text that is valid UTF-16 in UTF-8, escaped as a JSON string body or as it is. Written through
// a pointer into room made for the longest form (three bytes a code unit), then cut to size.
template <bool escape>
void appendUtf8(std::string &out, QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    const size_t start = out.size();
    out.resize(start + 3 * size_t(text.size()));
    char *to = out.data() + start;
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            if (escape && needsEscape(c)) {
                const size_t at = size_t(to - out.data());
                out.resize(at);
                appendEscapedAscii(out, c);
                const size_t resumed = out.size();
                out.resize(resumed + 3 * size_t(end - p));
                to = out.data() + resumed;
            } else {
                *to++ = char(c);
            }
        } else if (c < 0x800) {
            *to++ = char(0xc0 | (c >> 6));
            *to++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c)) {   // valid UTF-16: a low surrogate follows
            const char32_t u = QChar::surrogateToUcs4(c, *p++);
            *to++ = char(0xf0 | (u >> 18));
            *to++ = char(0x80 | ((u >> 12) & 0x3f));
            *to++ = char(0x80 | ((u >> 6) & 0x3f));
            *to++ = char(0x80 | (u & 0x3f));
        } else {
            *to++ = char(0xe0 | (c >> 12));
            *to++ = char(0x80 | ((c >> 6) & 0x3f));
            *to++ = char(0x80 | (c & 0x3f));
        }
    }
    out.resize(size_t(to - out.data()));
}

// Text written here (valid UTF-8), escaped again as a JSON string body: runs that need nothing
// are copied whole.
void appendEscaped(std::string &out, std::string_view utf8)
{
    size_t from = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80 || !needsEscape(c))
            continue;
        out.append(utf8.data() + from, i - from);
        appendEscapedAscii(out, c);
        from = i + 1;
    }
    out.append(utf8.data() + from, utf8.size() - from);
}

void appendInt(std::string &out, qint64 value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void appendOptInt(std::string &out, const std::optional<qint64> &value)
{
    if (value)
        appendInt(out, *value);
    else
        out += "null";
}

void appendString(std::string &out, QStringView text)
{
    out += '"';
    appendUtf8<true>(out, text);
    out += '"';
}

void appendString(std::string &out, std::string_view utf8)
{
    out += '"';
    appendEscaped(out, utf8);
    out += '"';
}

// The start of a source record: {"type":"<word>"
void appendTypeStart(std::string &out, MySrcType_e type)
{
    out += "{\"type\":\"";
    out += mySrcTypeWordUtf8(type);   // plain lower-case words
    out += '"';
}

// SongInfoEntity_c::toString, into `out` (emptied first).
void infoText(std::string &out, const SongInfoEntity_c &info)
{
    out.clear();
    out += "{\"name\":";
    appendString(out, info.name);
    out += ",\"artist\":";
    appendString(out, info.artist);
    out += ",\"album\":";
    appendString(out, info.album);
    out += ",\"listen_num\":";
    appendInt(out, info.listen_num);
    out += ",\"duration\":";
    appendOptInt(out, info.duration);
    out += ",\"created_time\":";
    appendOptInt(out, info.created_time);
    out += ",\"lasted_time\":";
    appendOptInt(out, info.lasted_time);
    out += ",\"append_time\":";
    appendOptInt(out, info.append_time);
    out += '}';
}

// MySrc_c<MySrcInfo_c>::toUtf8: the kind's record, when there is a kind, then the value as it is.
void plainSrcText(std::string &out, const MySrc_c<MySrcInfo_c> &src)
{
    out.clear();
    if (src.info.type != MySrcType_e::Undefined) {
        appendTypeStart(out, src.info.type);
        out += '}';
    }
    appendUtf8<false>(out, src.src);
}

// SongAudioSrc_c::toUtf8, into `out` (emptied first); `items` is room for the list of texts.
void audioSrcText(std::string &out, std::string &items, const SongAudioSrc_c &src)
{
    out.clear();
    const SongAudioSrcInfo_c &info = src.info;
    if (info.type != MySrcType_e::Undefined) {
        appendTypeStart(out, info.type);
        out += ",\"size\":";
        appendInt(out, info.size);
        out += ",\"duration\":";
        appendInt(out, info.duration);
        out += ",\"quality\":";
        appendInt(out, MyAudioQuality_c::toCode(info.quality));
        items = "[";
        for (qsizetype i = 0; i < info.addInfos.size(); ++i) {
            if (i > 0)
                items += ',';
            appendString(items, info.addInfos[i]);
        }
        items += ']';
        out += ",\"addInfos\":";
        appendString(out, items);
        out += ",\"hash_md5\":";
        if (info.hash_md5)
            appendString(out, *info.hash_md5);
        else
            out += "null";
        out += ",\"hash_sha1\":";
        if (info.hash_sha1)
            appendString(out, *info.hash_sha1);
        else
            out += "null";
        out += '}';
    }
    appendUtf8<false>(out, src.src);
}

bool validText(const QString &text) { return text.isValidUtf16(); }

// Whether the writer here gives toString's text for the song.
bool written(const SongEntity_c &song)
{
    if (!song.video.isEmpty() || song.lyric.info.type != MySrcType_e::Undefined)
        return false;
    const QString *texts[] = {&song.name, &song.artist, &song.info.name, &song.info.artist, &song.info.album,
                              &song.icon.src, &song.lyric.src, &song.script.src};
    for (const QString *text : texts)
        if (!validText(*text))
            return false;
    for (const SongAudioSrc_c &audio : song.audio) {
        if (!validText(audio.src) || (audio.info.hash_md5 && !validText(*audio.info.hash_md5))
            || (audio.info.hash_sha1 && !validText(*audio.info.hash_sha1)))
            return false;
        for (const QString &item : audio.info.addInfos)
            if (!validText(item))
                return false;
    }
    return true;
}

// The text of a song the writer here takes (`written`), in a buffer of the calling thread that
// the next call reuses.
const std::string &writtenText(const SongEntity_c &song)
{
    // A scan writes thousands of rows on each reader thread: the texts are made in buffers the
    // thread keeps, so a row costs one allocation, its own.
    thread_local struct {
        std::string audio, source, items, info, icon, script, out;
    } buffers;
    std::string &audio = buffers.audio;
    audio = "[";
    for (qsizetype i = 0; i < song.audio.size(); ++i) {
        if (i > 0)
            audio += ',';
        audioSrcText(buffers.source, buffers.items, song.audio[i]);
        appendString(audio, std::string_view(buffers.source));
    }
    audio += ']';
    infoText(buffers.info, song.info);
    plainSrcText(buffers.icon, song.icon);
    plainSrcText(buffers.script, song.script);

    std::string &out = buffers.out;
    out.clear();
    out += "{\"sid\":";
    appendInt(out, song.sid);
    out += ",\"name\":";
    appendString(out, song.name);
    out += ",\"artist\":";
    appendString(out, song.artist);
    out += ",\"type\":";
    appendInt(out, song.type);
    out += ",\"info\":";
    appendString(out, std::string_view(buffers.info));
    out += ",\"icon\":";
    appendString(out, std::string_view(buffers.icon));
    out += ",\"audio\":";
    appendString(out, std::string_view(audio));
    out += ",\"video\":\"[]\",\"lyric\":";
    appendString(out, song.lyric.src);   // no binding: the value alone
    out += ",\"script\":";
    appendString(out, std::string_view(buffers.script));
    out += '}';
    return out;
}

} // namespace

QString MyLocalSongRow_c::text(const SongEntity_c &song)
{
    if (!written(song))
        return song.toString();
    const std::string &out = writtenText(song);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

QByteArray MyLocalSongRow_c::utf8(const SongEntity_c &song)
{
    if (!written(song))
        return song.toString().toUtf8();
    const std::string &out = writtenText(song);
    return QByteArray(out.data(), qsizetype(out.size()));
}
