#pragma once

// Field readers shared by the record classes. Every record reader follows the same contract:
// a key that is absent or null takes the field's default; a value of another JSON type throws
// MyJsonTypeError, which the record's text reader (fromJsonStr and the like) turns into its
// fallback record. An integer is accepted where a real is expected (older writers stored whole
// numbers without a fraction part); a real is never accepted where an integer is expected.
#include "MyJson.h"
#include "MyJsonView.h"
#include "MyLogger.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

class MyJsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace myjson {

// The two kinds of parsed value the record readers take: nlohmann's, and the quick reader's
// (MyJsonView.h), which hands anything unusual back to nlohmann.
template <class J>
concept JsonValue = std::same_as<J, ordered_json> || std::same_as<J, MyJsonNode>;
template <class J>
constexpr bool isQuick = std::same_as<J, MyJsonNode>;

template <JsonValue J>
[[noreturn]] void wrongType(const char *key, const char *expected, const J &v)
{
    throw MyJsonTypeError(std::string("\"") + key + "\": expected " + expected + ", got " + v.type_name());
}

// The UTF-8 bytes of a string value.
inline std::string_view textOf(const ordered_json &v) { return v.get_ref<const std::string &>(); }
inline std::string_view textOf(const MyJsonNode &v) { return v.text(); }

// The value under key (null included), or nullptr when the key is absent. Throws when obj is
// not an object.
template <JsonValue J>
const J *findRaw(const J &obj, const char *key)
{
    if (!obj.is_object())
        throw MyJsonTypeError(std::string("expected an object, got ") + obj.type_name());
    if constexpr (isQuick<J>) {
        return obj.member(key);
    } else {
        const auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }
}

// The value under key, or nullptr when the key is absent or null. Throws when obj is not an object.
template <JsonValue J>
const J *find(const J &obj, const char *key)
{
    const J *v = findRaw(obj, key);
    return v && !v->is_null() ? v : nullptr;
}

template <JsonValue J>
qint64 toInt(const J &v, const char *key)
{
    if (v.is_number_integer() && !v.is_number_unsigned())
        return v.template get<qint64>();
    if (v.is_number_unsigned() && v.template get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(v.template get<quint64>());
    wrongType(key, "an integer", v);
}

template <JsonValue J>
double toReal(const J &v, const char *key)   // non-finite reals read as absent by getOptReal
{
    if (!v.is_number())
        wrongType(key, "a number", v);
    return v.template get<double>();
}

// The text's UTF-8 bytes.
template <JsonValue J>
std::string_view toUtf8Ref(const J &v, const char *key)
{
    if (!v.is_string())
        wrongType(key, "a text", v);
    return textOf(v);
}

template <JsonValue J>
QString toStr(const J &v, const char *key)
{
    const std::string_view s = toUtf8Ref(v, key);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

template <JsonValue J>
std::optional<qint64> getOptInt(const J &obj, const char *key)
{
    const J *v = find(obj, key);
    return v ? std::optional<qint64>(toInt(*v, key)) : std::nullopt;
}

template <JsonValue J>
qint64 getInt(const J &obj, const char *key, qint64 fallback)
{
    return getOptInt(obj, key).value_or(fallback);
}

template <JsonValue J>
std::optional<double> getOptReal(const J &obj, const char *key)
{
    const J *v = find(obj, key);
    if (!v)
        return std::nullopt;
    const double d = toReal(*v, key);
    // JSON has no infinity; a huge literal parses as one and could not be written back.
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

template <JsonValue J>
double getReal(const J &obj, const char *key, double fallback)
{
    return getOptReal(obj, key).value_or(fallback);
}

template <JsonValue J>
std::optional<QString> getOptStr(const J &obj, const char *key)
{
    const J *v = find(obj, key);
    return v ? std::optional<QString>(toStr(*v, key)) : std::nullopt;
}

template <JsonValue J>
QString getStr(const J &obj, const char *key)
{
    const J *v = find(obj, key);
    return v ? toStr(*v, key) : QString();
}

template <JsonValue J>
bool getBool(const J &obj, const char *key, bool fallback)
{
    const J *v = find(obj, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        wrongType(key, "a boolean", *v);
    return v->template get<bool>();
}

// An array of texts.
template <JsonValue J>
QStringList getStrList(const J &obj, const char *key)
{
    QStringList out;
    const J *v = find(obj, key);
    if (!v)
        return out;
    if (!v->is_array())
        wrongType(key, "a list of texts", *v);
    out.reserve(qsizetype(v->size()));
    for (const auto &item : *v)
        out << toStr(item, key);
    return out;
}

inline ordered_json optToJson(const std::optional<qint64> &v) { return v ? ordered_json(*v) : ordered_json(); }
inline ordered_json optToJson(const std::optional<double> &v) { return v ? ordered_json(*v) : ordered_json(); }
inline ordered_json optToJson(const std::optional<QString> &v) { return v ? ordered_json(toStd(*v)) : ordered_json(); }

inline QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string_view view(const QByteArray &b) { return std::string_view(b.constData(), size_t(b.size())); }

// Walks the brackets of JSON text that lie outside strings: f(index, depth) is called for each,
// with the depth after it ("{"/"[" raise it, "}"/"]" lower it). Stops when f returns false and
// gives that index; npos when the text ends first.
template <class F>
size_t scanBrackets(std::string_view text, F f)
{
    bool inString = false;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (!f(i, ++depth))
                return i;
        } else if (c == '}' || c == ']') {
            if (!f(i, --depth))
                return i;
        }
    }
    return std::string_view::npos;
}

// Parses JSON text. Throws nlohmann's parse_error on bad text and on nesting deeper than
// maxDepth (records nest at most three levels; deep input would exhaust the stack when copied
// or written back).
ordered_json parse(std::string_view text);
constexpr int maxDepth = 64;

// The readable text of a caught error, for log messages.
QString errorText(const std::exception &e);

// The text reader of a record: parses `text` and hands the value to `read`; on any failure logs
// [error text, text] at SEVERE under `prefix` and returns `fallback`. Never throws.
template <class T, class Read>
T readJsonText(std::string_view text, const MyLogger &log, const char *prefix, Read read, T fallback)
{
    try {
        return read(parse(text));
    } catch (const std::exception &e) {
        log.severe(MyLogItem(QString::fromUtf8(prefix), QStringList{errorText(e), fromUtf8(text)}));
    }
    return fallback;
}

// Parses `text` as J and calls read(value) with the result. The quick reader throws
// MyJsonGiveUp where nlohmann would throw parse_error (and on some texts nlohmann reads: the
// caller then reads again through nlohmann).
template <JsonValue J, class Read>
decltype(auto) withParsed(std::string_view text, Read read)
{
    if constexpr (isQuick<J>) {
        MyJsonScratch scratch;
        return read(static_cast<const MyJsonNode &>(scratch.doc().parse(text)));
    } else {
        return read(static_cast<const ordered_json &>(parse(text)));
    }
}

// readJsonText for J: the quick reader logs nothing and lets every failure pass to its caller.
template <JsonValue J, class T, class Read>
T readJsonTextAs(std::string_view text, const MyLogger &log, const char *prefix, Read read, T fallback)
{
    if constexpr (isQuick<J>)
        return withParsed<J>(text, read);
    else
        return readJsonText(text, log, prefix, read, std::move(fallback));
}

// Logs a severe message of the record readers ([error text, failing text]) through the logger
// named "PlaylistStore", which owns the song and playlist records.
void logRecordError(const char *prefix, const QString &error, const QString &text);
const MyLogger &recordLog();

} // namespace myjson
