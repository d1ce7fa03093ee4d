#include "MyEntityJson.h"

#include <cmath>

namespace myjson {

namespace {

[[noreturn]] void wrongType(const char *key, const char *expected, const ordered_json &v)
{
    throw MyJsonTypeError(std::string("\"") + key + "\": expected " + expected + ", got " + v.type_name());
}

// Fails on nesting deeper than maxDepth before nlohmann builds the value.
void checkDepth(std::string_view text)
{
    const size_t at = scanBrackets(text, [](size_t, int depth) { return depth <= maxDepth; });
    if (at != std::string_view::npos)
        throw nlohmann::json::parse_error::create(101, at + 1, "JSON nested too deeply", nullptr);
}

} // namespace

const ordered_json *find(const ordered_json &obj, const char *key)
{
    if (!obj.is_object())
        throw MyJsonTypeError(std::string("expected an object, got ") + obj.type_name());
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

qint64 toInt(const ordered_json &v, const char *key)
{
    if (v.is_number_integer() && !v.is_number_unsigned())
        return v.get<qint64>();
    if (v.is_number_unsigned() && v.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(v.get<quint64>());
    wrongType(key, "an integer", v);
}

double toReal(const ordered_json &v, const char *key)
{
    if (!v.is_number())
        wrongType(key, "a number", v);
    return v.get<double>();
}

const std::string &toUtf8Ref(const ordered_json &v, const char *key)
{
    if (!v.is_string())
        wrongType(key, "a text", v);
    return v.get_ref<const std::string &>();
}

QString toStr(const ordered_json &v, const char *key) { return fromUtf8(toUtf8Ref(v, key)); }

qint64 getInt(const ordered_json &obj, const char *key, qint64 fallback)
{
    const ordered_json *v = find(obj, key);
    return v ? toInt(*v, key) : fallback;
}

std::optional<qint64> getOptInt(const ordered_json &obj, const char *key)
{
    const ordered_json *v = find(obj, key);
    return v ? std::optional<qint64>(toInt(*v, key)) : std::nullopt;
}

double getReal(const ordered_json &obj, const char *key, double fallback)
{
    return getOptReal(obj, key).value_or(fallback);
}

std::optional<double> getOptReal(const ordered_json &obj, const char *key)
{
    const ordered_json *v = find(obj, key);
    if (!v)
        return std::nullopt;
    const double d = toReal(*v, key);
    // JSON has no infinity; a huge literal parses as one and could not be written back.
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

QString getStr(const ordered_json &obj, const char *key)
{
    const ordered_json *v = find(obj, key);
    return v ? toStr(*v, key) : QString();
}

std::optional<QString> getOptStr(const ordered_json &obj, const char *key)
{
    const ordered_json *v = find(obj, key);
    return v ? std::optional<QString>(toStr(*v, key)) : std::nullopt;
}

bool getBool(const ordered_json &obj, const char *key, bool fallback)
{
    const ordered_json *v = find(obj, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        wrongType(key, "a boolean", *v);
    return v->get<bool>();
}

QStringList getStrList(const ordered_json &obj, const char *key)
{
    QStringList out;
    const ordered_json *v = find(obj, key);
    if (!v)
        return out;
    if (!v->is_array())
        wrongType(key, "a list of texts", *v);
    out.reserve(qsizetype(v->size()));
    for (const auto &item : *v)
        out << toStr(item, key);
    return out;
}

ordered_json parse(std::string_view text)
{
    checkDepth(text);
    return ordered_json::parse(text.begin(), text.end());
}

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

const MyLogger &recordLog()
{
    static const MyLogger logger(QStringLiteral("PlaylistStore"));
    return logger;
}

void logRecordError(const char *prefix, const QString &error, const QString &text)
{
    recordLog().severe(MyLogItem(QString::fromUtf8(prefix), QStringList{error, text}));
}

} // namespace myjson
