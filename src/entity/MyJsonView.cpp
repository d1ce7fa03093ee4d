/*
 * Reads JSON text in one recursive pass into a flat vector of nodes, where each container is
 * followed by its contents and its span tells how far to jump to pass it. The entry points set the
 * cursor pair m_p and m_end, value() picks a reader by the first character, and the string and
 * number readers fill a node already pushed for them. Input outside the accepted subset leaves
 * through an exception from any depth. A new parse reuses the same buffers, so it ends the life of
 * earlier results from that document.
 */
#include "MyJsonView.h"

#include <charconv>
#include <cstring>

namespace {

// Records nest at most a few levels; anything deeper is left to nlohmann (and its depth check).
constexpr int quickDepth = 16;

[[noreturn]] void giveUp() { throw MyJsonGiveUp(); }

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects a complete code point: string() has already joined surrogate pairs. U+20AC takes the
// three-byte branch and becomes E2 82 AC. Zero is appended as a real NUL byte, which the stored
// length keeps.
void appendCodePoint(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

// ---- MyJsonNode

const char *MyJsonNode::type_name() const
{
    switch (m_kind) {
    case Kind::Null: return "null";
    case Kind::Boolean: return "boolean";
    case Kind::Integer:
    case Kind::Unsigned:
    case Kind::Real: return "number";
    case Kind::String: return "string";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
    }
    return "null";
}

// Steps from key to key by skipping each value's whole span. In {"a":[1,2],"b":3} key a is node 1
// and its value, node 2, spans 3, so the next key is node 5. The scan runs to the end even after a
// match, which makes the last duplicate win. A scalar has span 1, so the loop is empty and the
// result is nullptr. Call it on objects, since array items would be read as keys.
const MyJsonNode *MyJsonNode::member(std::string_view key) const
{
    const MyJsonNode *found = nullptr;
    for (const MyJsonNode *n = this + 1, *end = this + m_span; n != end;) {
        const MyJsonNode *value = n + 1;
        if (n->text() == key)
            found = value;
        n = value + value->m_span;
    }
    return found;
}

// ---- MyJsonDoc

const MyJsonNode &MyJsonDoc::parse(std::string_view text)
{
    size_t pos = 0;
    const MyJsonNode &root = parseAt(text, pos, 0);
    m_p = text.data() + pos;
    skipSpace();
    // parseAt() stops right after the value, so trailing text such as the second 1 in "1 1" is
    // caught only here.
    if (m_p != m_end)
        giveUp();
    return root;
}

const MyJsonNode &MyJsonDoc::parseAt(std::string_view text, size_t &pos, int depth)
{
    m_nodes.clear();
    m_decoded.clear();
    m_p = text.data() + pos;
    m_end = text.data() + text.size();
    skipSpace();
    value(depth);
    pos = size_t(m_p - text.data());
    // Only now has m_decoded stopped growing, so offsets can become real pointers. Doing this
    // during the parse would leave pointers dangling whenever the string reallocated.
    for (MyJsonNode &n : m_nodes) {
        if (n.m_inDecoded) {
            n.m_str = m_decoded.data() + reinterpret_cast<quintptr>(n.m_str);
            n.m_inDecoded = false;
        }
    }
    return m_nodes.front();
}

void MyJsonDoc::skipSpace()
{
    while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
        ++m_p;
}

// Returns an index, not a reference, because a later push may reallocate m_nodes.
quint32 MyJsonDoc::push(MyJsonNode::Kind kind)
{
    m_nodes.emplace_back();
    m_nodes.back().m_kind = kind;
    return quint32(m_nodes.size() - 1);
}

void MyJsonDoc::value(int depth)
{
    if (m_p == m_end)
        giveUp();
    const auto literal = [this](const char *word, size_t n) {
        // The length is tested first so that memcmp cannot read past the end. Letters after the
        // word, as in "truex", are rejected by whoever looks at the next character.
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            giveUp();
        m_p += n;
    };
    switch (*m_p) {
    case '{':
    case '[': {
        // With a starting depth of 0, sixteen nested containers are read and the seventeenth gives
        // up, which also bounds the recursion.
        if (depth + 1 > quickDepth)
            giveUp();
        const bool object = *m_p == '{';
        // The container is pushed before its contents so that they follow it directly. Its count
        // and span are filled in at the end, through the index.
        const quint32 at = push(object ? MyJsonNode::Kind::Object : MyJsonNode::Kind::Array);
        const char close = object ? '}' : ']';
        ++m_p;
        skipSpace();
        quint32 count = 0;
        if (m_p != m_end && *m_p == close) {
            ++m_p;
        } else {
            for (;;) {
                if (object) {
                    if (m_p == m_end || *m_p != '"')
                        giveUp();
                    // A key is an ordinary string node placed just before its value, the layout
                    // member() relies on.
                    string(push(MyJsonNode::Kind::String));
                    skipSpace();
                    if (m_p == m_end || *m_p != ':')
                        giveUp();
                    ++m_p;
                    skipSpace();
                }
                value(depth + 1);
                ++count;
                skipSpace();
                if (m_p == m_end)
                    giveUp();
                if (*m_p == ',') {
                    ++m_p;
                    skipSpace();
                    // A comma must be followed by another item. In "[1,]" the next round hands ']'
                    // to number(), which gives up, and in an object the missing quote does the
                    // same.
                    continue;
                }
                if (*m_p != close)
                    giveUp();
                ++m_p;
                break;
            }
        }
        m_nodes[at].m_count = count;
        // Everything pushed since the container belongs to it: for [1,2] at node 0 the vector
        // holds 3 nodes, so the span is 3.
        m_nodes[at].m_span = quint32(m_nodes.size()) - at;
        return;
    }
    case '"':
        string(push(MyJsonNode::Kind::String));
        return;
    case 't':
        literal("true", 4);
        // The push finishes before the element is looked up, so a reallocation inside it does no
        // harm.
        m_nodes[push(MyJsonNode::Kind::Boolean)].m_num.b = true;
        return;
    case 'f':
        literal("false", 5);
        m_nodes[push(MyJsonNode::Kind::Boolean)].m_num.b = false;
        return;
    case 'n':
        literal("null", 4);
        push(MyJsonNode::Kind::Null);
        return;
    default:
        // Any other character is tried as a number, and number() gives up if it cannot start one.
        // The kind passed here is provisional.
        number(push(MyJsonNode::Kind::Integer));
        return;
    }
}

void MyJsonDoc::string(quint32 node)
{
    // m_p is at the opening quote. Plain strings stay views of the text; strings with escapes are
    // decoded into m_decoded (their offset is kept until the parse ends: m_decoded may move).
    const char *start = ++m_p;
    const std::string_view rest(m_p, size_t(m_end - m_p));
    size_t i = 0;
    bool escaped = false;
    size_t decodedAt = 0;
    for (;;) {
        if (i >= rest.size())
            giveUp();
        const unsigned char c = static_cast<unsigned char>(rest[i]);
        if (c == '"')
            break;
        // JSON requires control characters inside strings to be escaped, so a raw line break or
        // tab ends the quick read.
        if (c < 0x20)
            giveUp();
        if (c >= 0x80) {
            const size_t n = myjson_detail::utf8Length(rest, i);
            if (n == 0)
                giveUp();
            if (escaped)
                m_decoded.append(rest.data() + i, n);
            i += n;
            continue;
        }
        if (c != '\\') {
            if (escaped)
                m_decoded += char(c);
            ++i;
            continue;
        }
        // The first escape switches from viewing to copying. For ab\nc the prefix ab is copied
        // here, and later characters are appended one by one, giving a length of 4. Several
        // decoded strings share m_decoded, hence the remembered start.
        if (!escaped) {
            escaped = true;
            decodedAt = m_decoded.size();
            m_decoded.append(start, i);
        }
        if (i + 1 >= rest.size())
            giveUp();
        const char e = rest[i + 1];
        i += 2;
        switch (e) {
        case '"': m_decoded += '"'; break;
        case '\\': m_decoded += '\\'; break;
        case '/': m_decoded += '/'; break;
        case 'b': m_decoded += '\b'; break;
        case 'f': m_decoded += '\f'; break;
        case 'n': m_decoded += '\n'; break;
        case 'r': m_decoded += '\r'; break;
        case 't': m_decoded += '\t'; break;
        case 'u': {
            const auto hex4 = [&](size_t at) {
                if (at + 4 > rest.size())
                    giveUp();
                int v = 0;
                for (size_t k = 0; k < 4; ++k) {
                    const int d = hexDigit(rest[at + k]);
                    if (d < 0)
                        giveUp();
                    v = v * 16 + d;
                }
                return char32_t(v);
            };
            char32_t cp = hex4(i);
            i += 4;
            // A low surrogate is valid only as the second half of a pair, which is consumed below,
            // so one met here stands alone.
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                giveUp();
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (i + 2 > rest.size() || rest[i] != '\\' || rest[i + 1] != 'u')
                    giveUp();
                const char32_t low = hex4(i + 2);
                if (low < 0xDC00 || low > 0xDFFF)
                    giveUp();
                i += 6;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            appendCodePoint(m_decoded, cp);
            break;
        }
        default:
            giveUp();
        }
    }
    MyJsonNode &n = m_nodes[node];
    if (escaped) {
        n.m_inDecoded = true;
        // The pointer field holds an offset for now, and m_inDecoded marks it for parseAt() to
        // convert.
        n.m_str = reinterpret_cast<const char *>(quintptr(decodedAt));
        n.m_len = quint32(m_decoded.size() - decodedAt);
    } else {
        n.m_str = start;
        n.m_len = quint32(i);
    }
    m_p = start + i + 1;
}

void MyJsonDoc::number(quint32 node)
{
    // The grammar nlohmann reads: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?. An integer too
    // big for its kind becomes a real, as there; a real out of range is left to nlohmann.
    const char *start = m_p;
    const auto digit = [this] { return m_p != m_end && *m_p >= '0' && *m_p <= '9'; };
    const auto digits = [&] {
        if (!digit())
            giveUp();
        while (digit())
            ++m_p;
    };
    const bool negative = m_p != m_end && *m_p == '-';
    if (negative)
        ++m_p;
    // A leading zero ends the integer part, so in "01" the 1 is left over and the caller's next
    // check rejects it.
    if (m_p != m_end && *m_p == '0')
        ++m_p;
    else
        digits();
    bool integer = true;
    if (m_p != m_end && *m_p == '.') {
        ++m_p;
        digits();
        integer = false;
    }
    if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
        ++m_p;
        if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
            ++m_p;
        digits();
        integer = false;
    }
    MyJsonNode &n = m_nodes[node];
    // A minus sign selects the signed type, so 5 is Unsigned and -5 is Integer. When the digits
    // overflow, as in 18446744073709551616, from_chars reports an error and control falls through
    // to the real conversion.
    if (integer) {
        if (negative) {
            if (std::from_chars(start, m_p, n.m_num.i).ec == std::errc()) {
                n.m_kind = MyJsonNode::Kind::Integer;
                return;
            }
        } else if (std::from_chars(start, m_p, n.m_num.u).ec == std::errc()) {
            n.m_kind = MyJsonNode::Kind::Unsigned;
            return;
        }
    }
    const auto res = std::from_chars(start, m_p, n.m_num.d);
    if (res.ec != std::errc() || res.ptr != m_p)
        giveUp();
    n.m_kind = MyJsonNode::Kind::Real;
}

// ---- MyJsonScratch

namespace {

// Slots below used are on loan and the rest are idle. Holding the documents by pointer keeps a
// borrowed one in place when the vector grows.
struct ScratchPool {
    std::vector<std::unique_ptr<MyJsonDoc>> docs;
    size_t used = 0;
};

thread_local ScratchPool scratchPool;

} // namespace

// Takes the next idle document, creating one only when nesting goes deeper than before on this
// thread. Returned documents stay in the pool with their buffers.
MyJsonScratch::MyJsonScratch()
{
    ScratchPool &pool = scratchPool;
    if (pool.used == pool.docs.size())
        pool.docs.push_back(std::make_unique<MyJsonDoc>());
    m_doc = pool.docs[pool.used++].get();
}

// Just lowers the counter, so borrowers must end in reverse order and on the thread that created
// them, as local variables do.
MyJsonScratch::~MyJsonScratch() { --scratchPool.used; }
