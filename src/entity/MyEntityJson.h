#pragma once

// Field readers shared by the record classes. Every record reader follows the same contract:
// a key that is absent or null takes the field's default; a value of another JSON type throws
// MyJsonTypeError, which the record's text reader (fromJsonStr and the like) turns into its
// fallback record. An integer is accepted where a real is expected (older writers stored whole
// numbers without a fraction part); a real is never accepted where an integer is expected.
#include "MyJson.h"
#include "MyLogger.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <string_view>

class MyJsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace myjson {

// The value under key, or nullptr when the key is absent or null. Throws when obj is not an object.
const ordered_json *find(const ordered_json &obj, const char *key);

qint64 toInt(const ordered_json &v, const char *key);
double toReal(const ordered_json &v, const char *key);          // non-finite reals read as absent
QString toStr(const ordered_json &v, const char *key);
const std::string &toUtf8Ref(const ordered_json &v, const char *key);   // the text's UTF-8 bytes

qint64 getInt(const ordered_json &obj, const char *key, qint64 fallback);
std::optional<qint64> getOptInt(const ordered_json &obj, const char *key);
double getReal(const ordered_json &obj, const char *key, double fallback);
std::optional<double> getOptReal(const ordered_json &obj, const char *key);
QString getStr(const ordered_json &obj, const char *key);
std::optional<QString> getOptStr(const ordered_json &obj, const char *key);
bool getBool(const ordered_json &obj, const char *key, bool fallback);
QStringList getStrList(const ordered_json &obj, const char *key);   // an array of texts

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

// Logs a severe message of the record readers ([error text, failing text]) through the logger
// named "PlaylistStore", which owns the song and playlist records.
void logRecordError(const char *prefix, const QString &error, const QString &text);
const MyLogger &recordLog();

} // namespace myjson
