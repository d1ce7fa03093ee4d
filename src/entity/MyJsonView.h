#pragma once

// A quick reader of well-formed JSON text for the record readers (lists of thousands of songs).
// It accepts a subset of what nlohmann's parser accepts: whenever it meets anything unusual
// (a syntax error, a byte-order mark, a number out of range, nesting deeper than myjson's limit)
// it throws MyJsonGiveUp and the caller reads the text again through nlohmann, which gives the
// exact result and error message. What it accepts it reads to the same values as nlohmann:
// strings decoded to the same UTF-8, integers and reals of the same kind and value, and of
// repeated keys the last one.
//
// MyJsonNode answers the part of nlohmann's value interface the record readers use (is_string(),
// get<qint64>(), type_name(), iteration over an array...), so one reader serves both.
#include <QtGlobal>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Thrown by MyJsonDoc on text it leaves to nlohmann; deliberately no std::exception, so the
// readers' handlers of bad values let it pass.
struct MyJsonGiveUp {};

namespace myjson_detail {

// The length of the UTF-8 sequence that starts at s[i], or 0 when it is not a valid one (the
// sequences nlohmann's lexer accepts and its dump writes unchanged).
inline size_t utf8Length(std::string_view s, size_t i)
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

} // namespace myjson_detail

class MyJsonNode {
public:
    enum class Kind : quint8 { Null, Boolean, Integer, Unsigned, Real, String, Array, Object };

    Kind kind() const { return m_kind; }
    bool is_null() const { return m_kind == Kind::Null; }
    bool is_boolean() const { return m_kind == Kind::Boolean; }
    bool is_number() const { return m_kind == Kind::Integer || m_kind == Kind::Unsigned || m_kind == Kind::Real; }
    bool is_number_integer() const { return m_kind == Kind::Integer || m_kind == Kind::Unsigned; }
    bool is_number_unsigned() const { return m_kind == Kind::Unsigned; }
    bool is_string() const { return m_kind == Kind::String; }
    bool is_array() const { return m_kind == Kind::Array; }
    bool is_object() const { return m_kind == Kind::Object; }
    const char *type_name() const;   // nlohmann's words: "null", "number", "string", ...

    // bool, qint64, quint64 or double, converted as nlohmann's get<T>() converts.
    template <class T>
    T get() const
    {
        if constexpr (std::is_same_v<T, bool>) {
            return m_num.b;
        } else {
            switch (m_kind) {
            case Kind::Integer: return T(m_num.i);
            case Kind::Unsigned: return T(m_num.u);
            case Kind::Real: return T(m_num.d);
            default: return T();
            }
        }
    }
    // The decoded UTF-8 of a string.
    std::string_view text() const { return std::string_view(m_str, m_len); }

    size_t size() const { return m_count; }   // items of an array, members of an object

    // The items of an array.
    class Iterator {
    public:
        explicit Iterator(const MyJsonNode *n) : m_node(n) {}
        const MyJsonNode &operator*() const { return *m_node; }
        Iterator &operator++()
        {
            m_node += m_node->m_span;
            return *this;
        }
        bool operator==(const Iterator &o) const { return m_node == o.m_node; }

    private:
        const MyJsonNode *m_node;
    };
    Iterator begin() const { return Iterator(this + 1); }
    Iterator end() const { return Iterator(this + m_span); }

    // The value of an object's member (the last one of that name), or nullptr.
    const MyJsonNode *member(std::string_view key) const;

private:
    friend class MyJsonDoc;

    Kind m_kind = Kind::Null;
    bool m_inDecoded = false;   // m_str is an offset into the document's decoded text until done
    quint32 m_span = 1;         // nodes this value takes, itself included
    quint32 m_count = 0;
    quint32 m_len = 0;
    const char *m_str = nullptr;
    union {
        bool b;
        qint64 i;
        quint64 u;
        double d;
    } m_num{};
};

// A parsed JSON text: a flat sequence of nodes, each container followed by its contents. Strings
// without escapes point into the parsed text, which must outlive the document's nodes.
class MyJsonDoc {
public:
    // The value of a whole text (whitespace around it allowed). Throws MyJsonGiveUp.
    const MyJsonNode &parse(std::string_view text);
    // The value that starts at text[pos] (after whitespace); pos ends just after it. depth: the
    // containers already open around it. Throws MyJsonGiveUp.
    const MyJsonNode &parseAt(std::string_view text, size_t &pos, int depth);

private:
    void value(int depth);
    void string(quint32 node);
    void number(quint32 node);
    void skipSpace();
    quint32 push(MyJsonNode::Kind kind);

    std::vector<MyJsonNode> m_nodes;
    std::string m_decoded;
    const char *m_p = nullptr;
    const char *m_end = nullptr;
};

// A document borrowed from a per-thread pool for the span of a read (nested texts are read
// inside the read of their holder, so each level takes its own).
class MyJsonScratch {
public:
    MyJsonScratch();
    ~MyJsonScratch();
    MyJsonScratch(const MyJsonScratch &) = delete;
    MyJsonScratch &operator=(const MyJsonScratch &) = delete;
    MyJsonDoc &doc() { return *m_doc; }

private:
    MyJsonDoc *m_doc;
};
