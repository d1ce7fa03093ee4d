#include "MyJsonWriter.h"

#include "MyJson.h"

#include <charconv>

namespace {

// The length of the UTF-8 sequence that starts at s[i], or 0 when it is not a valid one (the
// same sequences nlohmann's decoder accepts).
size_t utf8Length(std::string_view s, size_t i)
{
    const auto at = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    const auto cont = [&](size_t k) { return (at(k) & 0xC0u) == 0x80u; };
    const unsigned char c = at(0);
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned b = at(1);
        const bool ok = c == 0xE0 ? (b >= 0xA0 && b <= 0xBF) : c == 0xED ? (b >= 0x80 && b <= 0x9F) : cont(1);
        return ok && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned b = at(1);
        const bool ok = c == 0xF0 ? (b >= 0x90 && b <= 0xBF) : c == 0xF4 ? (b >= 0x80 && b <= 0x8F) : cont(1);
        return ok && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

} // namespace

void MyJsonWriter::appendString(std::string &out, std::string_view s)
{
    const size_t start = out.size();
    out += '"';
    size_t plain = 0;   // start of the run of bytes copied as they are
    const auto flush = [&](size_t upTo) { out.append(s.data() + plain, upTo - plain); };
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const size_t n = utf8Length(s, i);
            if (n == 0) {
                // Broken UTF-8 is rare: nlohmann writes the whole string with its replacements.
                out.resize(start);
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
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
        }
        plain = ++i;
    }
    flush(s.size());
    out += '"';
}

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
    const QByteArray utf8 = text.toUtf8();
    string(std::string_view(utf8.constData(), size_t(utf8.size())));
}

void MyJsonWriter::integer(qint64 v)
{
    separate();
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
