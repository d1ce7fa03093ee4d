/*
 * Produces JSON by appending straight to the caller's string, with one flag, m_first, deciding
 * whether a comma is due. Each value or key calls separate() before its own text, and opening or
 * closing a container sets the flag for what comes next. Text passes through one of two escapers:
 * UTF-8 is scanned and copied in runs, while UTF-16 is encoded into space reserved in advance.
 * Malformed text takes a slower route after the partial output has been cut off.
 */
#include "MyJsonWriter.h"

#include "MyJson.h"
#include "MyJsonView.h"

#include <charconv>
#include <cmath>

namespace {

using myjson_detail::utf8Length;

// Writes the escape of a quote, a backslash or a control character as nlohmann's dump does.
char *escapeAscii(char *dst, unsigned c)
{
    static const char hex[] = "0123456789abcdef";
    *dst++ = '\\';
    switch (c) {
    case '"': *dst++ = '"'; break;
    case '\\': *dst++ = '\\'; break;
    case '\b': *dst++ = 'b'; break;
    case '\f': *dst++ = 'f'; break;
    case '\n': *dst++ = 'n'; break;
    case '\r': *dst++ = 'r'; break;
    case '\t': *dst++ = 't'; break;
    default:
        *dst++ = 'u';
        *dst++ = '0';
        *dst++ = '0';
        *dst++ = hex[c >> 4];
        *dst++ = hex[c & 0xF];
    }
    return dst;
}

// Writes the UTF-8 of text into dst (room for 3 bytes a unit, and 6 for an escaped control
// character when escape is set); escapes as appendString does. Returns the end, or nullptr at
// an unpaired surrogate (left to QString::toUtf8, which replaces it).
char *encode(char *dst, QStringView text, bool escape)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    for (; p != end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            if (!escape || (c >= 0x20 && c != '"' && c != '\\')) {
                *dst++ = char(c);
                continue;
            }
            dst = escapeAscii(dst, c);
        } else if (c < 0x800) {
            *dst++ = char(0xC0 | (c >> 6));
            *dst++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *dst++ = char(0xE0 | (c >> 12));
            *dst++ = char(0x80 | ((c >> 6) & 0x3F));
            *dst++ = char(0x80 | (c & 0x3F));
        } else if (c <= 0xDBFF && p + 1 != end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            // A pair yields four bytes for two units, which stays within three bytes a unit. The
            // extra increment skips the low half.
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
            ++p;
            *dst++ = char(0xF0 | (cp >> 18));
            *dst++ = char(0x80 | ((cp >> 12) & 0x3F));
            *dst++ = char(0x80 | ((cp >> 6) & 0x3F));
            *dst++ = char(0x80 | (cp & 0x3F));
        } else {
            return nullptr;
        }
    }
    return dst;
}

} // namespace

void MyJsonWriter::appendString(std::string &out, std::string_view s)
{
    const size_t start = out.size();
    out += '"';
    // Bytes needing no escape are not copied singly. For a"b the quote flushes a, the escape is
    // written, and plain moves to b, which the final flush adds.
    size_t plain = 0;   // start of the run of bytes copied as they are
    const auto flush = [&](size_t upTo) { out.append(s.data() + plain, upTo - plain); };
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const size_t n = utf8Length(s, i);
            if (n == 0) {
                // Broken UTF-8 is rare: nlohmann writes the whole string with its replacements.
                out.resize(start);
                // The dump brings its own quotes, so the output is first cut back to before the
                // opening one.
                out += dumpJsonStd(ordered_json(std::string(s)));
                return;
            }
            i += n;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        flush(i);
        char escaped[6];
        out.append(escaped, size_t(escapeAscii(escaped, c) - escaped));
        plain = ++i;
    }
    flush(s.size());
    out += '"';
}

void MyJsonWriter::appendString(std::string &out, QStringView text)
{
    const size_t start = out.size();
    // Reserves the worst case, two quotes and six bytes a unit, so encode() needs no bounds
    // checks. The surplus is trimmed once the real end is known.
    out.resize(start + 2 + 6 * size_t(text.size()));
    char *dst = out.data() + start;
    *dst++ = '"';
    dst = encode(dst, text, true);
    if (!dst) {
        // encode() may already have written part of the text, so that is dropped before starting
        // over from UTF-8.
        out.resize(start);
        const QByteArray utf8 = text.toUtf8();
        appendString(out, std::string_view(utf8.constData(), size_t(utf8.size())));
        return;
    }
    *dst++ = '"';
    out.resize(size_t(dst - out.data()));
}

void MyJsonWriter::appendUtf8(std::string &out, QStringView text)
{
    const size_t start = out.size();
    out.resize(start + 3 * size_t(text.size()));
    char *dst = encode(out.data() + start, text, false);
    if (!dst) {
        out.resize(start);
        const QByteArray utf8 = text.toUtf8();
        out.append(utf8.constData(), size_t(utf8.size()));
        return;
    }
    out.resize(size_t(dst - out.data()));
}

// No stack of open containers is needed, because closing one always leaves the flag false. In
// {"a":[],"b":1} the closed array is what makes key b write its comma.
void MyJsonWriter::separate()
{
    if (!m_first)
        m_out += ',';
    m_first = false;
}

void MyJsonWriter::beginObject()
{
    separate();
    m_out += '{';
    m_first = true;
}

void MyJsonWriter::endObject()
{
    m_out += '}';
    // The finished object counts as a value of its parent, even when it was empty itself.
    m_first = false;
}

void MyJsonWriter::beginArray()
{
    separate();
    m_out += '[';
    m_first = true;
}

void MyJsonWriter::endArray()
{
    m_out += ']';
    m_first = false;
}

// The name is copied without escaping, so a quote or backslash in it would break the text. Exactly
// one value must follow before the next key.
MyJsonWriter &MyJsonWriter::key(std::string_view name)
{
    separate();
    m_out += '"';
    m_out += name;
    m_out += "\":";
    m_first = true;   // the value follows without a comma
    return *this;
}

void MyJsonWriter::string(std::string_view utf8)
{
    separate();
    appendString(m_out, utf8);
}

void MyJsonWriter::string(const QString &text)
{
    separate();
    appendString(m_out, QStringView(text));
}

void MyJsonWriter::string(const std::optional<QString> &text)
{
    if (text)
        string(*text);
    else
        null();
}

void MyJsonWriter::real(const std::optional<double> &v)
{
    // JSON has no form for NaN or infinity, and the formatter below needs a finite number. The
    // test comes before separate() because null() writes its own comma.
    if (!v || !std::isfinite(*v)) {
        null();
        return;
    }
    separate();
    char buf[64];
    const char *end = nlohmann::detail::to_chars(buf, buf + sizeof buf, *v);
    m_out.append(buf, size_t(end - buf));
}

void MyJsonWriter::integer(qint64 v)
{
    separate();
    // The longest qint64, the minimum with its sign, takes 20 characters, so the conversion cannot
    // run out of room.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    m_out.append(buf, size_t(res.ptr - buf));
}

void MyJsonWriter::integer(const std::optional<qint64> &v)
{
    if (v)
        integer(*v);
    else
        null();
}

void MyJsonWriter::null()
{
    separate();
    m_out += "null";
}
