/*
 * Reads a log record, and the log item nested in it as text, straight into fields in one forward
 * pass, without building a JSON document. Both scanners derive from a base that moves a cursor
 * over the input: its object() handles braces, colons and commas and hands each key to a lambda,
 * which reads the value with the other primitives. A failed read is not resumed: false runs up
 * through object() to read(), which returns nothing, and MyLogReader takes a slower path. The
 * record comes first, since its decoded content is the input of the item scan.
 */
#include "MyLogScanner.h"

#include <QString>

namespace {

// The primitives: whitespace, punctuation, null, texts and whole numbers, each refusing what JSON
// refuses (the caller then falls back to the general reader).
class JsonScanner {
public:
    // Keeps only pointers into the caller's bytes, so the text has to outlive the scanner.
    explicit JsonScanner(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

protected:
    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    // On false only white space has been passed, so the caller can still try something else at the
    // same place, as object() does with '}' before the first key.
    bool take(char c)
    {
        skipSpace();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    bool takeNull()
    {
        skipSpace();
        // The length is tested first, or the view could reach past the end. What follows the word
        // is left to the caller: in nullx the x fails where a comma or a closing brace is due.
        if (m_end - m_p >= 4 && std::string_view(m_p, 4) == "null") {
            m_p += 4;
            return true;
        }
        return false;
    }
    bool atEnd()
    {
        skipSpace();
        return m_p == m_end;
    }
    // A whole object, nothing after it: member(key) reads each member's value.
    template <typename Member>
    bool object(Member member)
    {
        if (!take('{'))
            return false;
        // An empty object needs no key. After a comma the loop demands one again, so {"time":1,}
        // fails at the brace, where a quote is due.
        if (!take('}')) {
            std::string key;
            do {
                if (!utf8Text(key) || !take(':') || !member(key))
                    return false;
            } while (take(','));
            if (!take('}'))
                return false;
        }
        return atEnd();
    }
    // A whole number: optional minus, digits without a leading zero, no fraction or exponent.
    bool integer(qint64 &out)
    {
        skipSpace();
        const bool negative = m_p != m_end && *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p == m_end || *m_p < '0' || *m_p > '9')
            return false;
        if (*m_p == '0' && m_end - m_p > 1 && m_p[1] >= '0' && m_p[1] <= '9')
            return false;
        quint64 v = 0;
        // The negative range reaches one further: 9223372036854775808 is accepted only after a
        // minus.
        const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9') {
            const quint64 d = quint64(*m_p - '0');
            // Tested before multiplying, so v never exceeds limit. With limit 9223372036854775807
            // and v 922337203685477580, the digit 7 makes the right side 922337203685477580 and
            // passes; the digit 8 makes it 922337203685477579 and is refused.
            if (v > (limit - d) / 10)
                return false;
            v = v * 10 + d;
            ++m_p;
        }
        // Without this, 1.5 would stop after the 1. Refusing it leaves reals to RecordSax in
        // MyLogReader.
        if (m_p != m_end && (*m_p == '.' || *m_p == 'e' || *m_p == 'E'))
            return false;
        // Negated as unsigned, because the magnitude 2^63 has no positive qint64: 0 - v is 2^63
        // again, which becomes the lowest qint64.
        out = negative ? qint64(0 - v) : qint64(v);
        return true;
    }
    // A JSON text as UTF-8, escapes decoded. The raw bytes must be strict UTF-8 (no overlong
    // forms, no surrogates, nothing past U+10FFFF), as nlohmann requires.
    bool utf8Text(std::string &out)
    {
        if (!take('"'))
            return false;
        out.clear();
        for (;;) {
            // Plain characters are only counted here and appended in one go; a quote, a backslash,
            // a control character or the end of input closes the run.
            const char *run = m_p;
            while (m_p != m_end) {
                const uchar c = uchar(*m_p);
                if (c == '"' || c == '\\' || c < 0x20)
                    break;
                if (c < 0x80)
                    ++m_p;
                else if (!multiByte())
                    return false;
            }
            out.append(run, size_t(m_p - run));
            // A text cut off by the end, or holding a raw control character, is refused. After
            // this test the byte can only be a quote or a backslash.
            if (m_p == m_end || uchar(*m_p) < 0x20)
                return false;
            if (*m_p++ == '"')
                return true;
            char32_t code = 0;
            if (!escape(code))
                return false;
            appendUtf8(out, code);
        }
    }
    // A JSON text from input known to be valid UTF-8, decoded into a QString.
    bool text(QString &out)
    {
        if (!take('"'))
            return false;
        out.clear();
        for (;;) {
            const char *run = m_p;
            // No UTF-8 check is needed, as the input must already be valid. The stop bytes are
            // ASCII, which never occurs inside a multi-byte sequence, so a run never ends in the
            // middle of a character.
            while (m_p != m_end && *m_p != '"' && *m_p != '\\' && uchar(*m_p) >= 0x20)
                ++m_p;
            if (m_p != run)
                out += QString::fromUtf8(run, m_p - run);
            if (m_p == m_end || uchar(*m_p) < 0x20)
                return false;
            if (*m_p++ == '"')
                return true;
            char32_t code = 0;
            if (!escape(code))
                return false;
            const char32_t units[] = {code};
            out += QString::fromUcs4(units, 1);
        }
    }

private:
    // One multi-byte UTF-8 sequence at m_p, checked and passed.
    bool multiByte()
    {
        const uchar c = uchar(*m_p);
        int extra = 0;
        // These bounds hold for the second byte only; later bytes take 80 to BF. Four lead bytes
        // narrow them: E0 80 80 would be overlong, ED A0 80 would be the surrogate U+D800, F0 80
        // 80 80 would be overlong, and F4 90 80 80 would be U+110000.
        uchar lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            // Continuation bytes without a lead (80 to BF), C0 and C1, which could only start
            // overlong forms, and F5 upwards.
            return false;
        }
        // The sequence takes extra + 1 bytes, so a lead byte C3 at the very end (1 <= 1) is
        // refused before m_p[1] is read.
        if (m_end - m_p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            const uchar b = uchar(m_p[i]);
            if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF))
                return false;
        }
        m_p += extra + 1;
        return true;
    }
    static int hex(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // Moves the cursor and sets out only once all four digits are good.
    bool hex4(char32_t &out)
    {
        if (m_end - m_p < 4)
            return false;
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(m_p[i]);
            if (h < 0)
                return false;
            v = v * 16 + char32_t(h);
        }
        m_p += 4;
        out = v;
        return true;
    }
    // The escape after a backslash; a surrogate pair gives one code point, a lone half fails.
    bool escape(char32_t &code)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p++) {
        case '"': code = U'"'; return true;
        case '\\': code = U'\\'; return true;
        case '/': code = U'/'; return true;
        case 'b': code = U'\b'; return true;
        case 'f': code = U'\f'; return true;
        case 'n': code = U'\n'; return true;
        case 'r': code = U'\r'; return true;
        case 't': code = U'\t'; return true;
        case 'u': break;
        default: return false;
        }
        if (!hex4(code))
            return false;
        if (code >= 0xDC00 && code <= 0xDFFF)
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            char32_t low = 0;
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                return false;
            m_p += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        return true;
    }
    // Surrogates never arrive here, as escape() refuses lone halves and joins pairs. U+00E9 takes
    // the second branch: C0 | 3 and 80 | 29 give C3 A9.
    static void appendUtf8(std::string &out, char32_t c)
    {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

protected:
    // The next byte to read. It never passes m_end, which the primitives check before they look at
    // it.
    const char *m_p;
    const char *m_end;
};

// Takes the members in any order and requires none of them. A repeated member replaces the earlier
// value, and a later null clears it.
class RecordScanner : public JsonScanner {
public:
    using JsonScanner::JsonScanner;

    std::optional<MyLogScanner::Fields> read()
    {
        MyLogScanner::Fields f;
        const bool read = object([&](const std::string &key) {
            // One of the two pointers is set by the key and decides how the value is read. An
            // unknown key ends the scan; RecordSax can then skip that member.
            std::optional<std::string> *text = nullptr;
            std::optional<qint64> *number = nullptr;
            if (key == "levelValue") number = &f.levelValue;
            else if (key == "levelName") text = &f.levelName;
            else if (key == "message") text = &f.message;
            else if (key == "loggerName") text = &f.loggerName;
            else if (key == "time") number = &f.time;
            else if (key == "sequenceNumber") number = &f.sequenceNumber;
            else if (key == "content") text = &f.content;
            else return false;
            // Null is tried first because both kinds of member may hold it; if it is not there,
            // the cursor still stands at the value.
            if (takeNull()) {
                text ? text->reset() : number->reset();
                return true;
            }
            if (text) {
                std::string v;
                if (!utf8Text(v))
                    return false;
                *text = std::move(v);
                return true;
            }
            qint64 v = 0;
            if (!integer(v))
                return false;
            *number = v;
            return true;
        });
        return read ? std::optional<MyLogScanner::Fields>(std::move(f)) : std::nullopt;
    }
};

// Reads the text that a record carries in its content member. Any key besides the two handled here
// ends the scan.
class ItemScanner : public JsonScanner {
public:
    using JsonScanner::JsonScanner;

    std::optional<MyLogItem> read()
    {
        MyLogItem item;
        const bool read = object([&](const std::string &key) {
            if (key == "prefix") {
                if (takeNull()) {
                    item.prefix.reset();
                    return true;
                }
                QString prefix;
                if (!text(prefix))
                    return false;
                item.prefix = std::move(prefix);
                return true;
            }
            if (key != "msg")
                return false;
            // Null leaves msg without a value, whereas [] gives it an empty list.
            if (takeNull()) {
                item.msg.reset();
                return true;
            }
            QStringList parts;
            if (!take('['))
                return false;
            if (!take(']')) {
                do {
                    // A part that is not a text ends the scan; MyLogItem::fromJson then keeps such
                    // a part as its JSON form.
                    QString part;
                    if (!text(part))
                        return false;
                    parts.append(std::move(part));
                } while (take(','));
                if (!take(']'))
                    return false;
            }
            item.msg = std::move(parts);
            return true;
        });
        return read ? std::optional<MyLogItem>(std::move(item)) : std::nullopt;
    }
};

} // namespace

std::optional<MyLogScanner::Fields> MyLogScanner::scanRecord(std::string_view text) { return RecordScanner(text).read(); }

std::optional<MyLogItem> MyLogScanner::scanItem(std::string_view text) { return ItemScanner(text).read(); }
