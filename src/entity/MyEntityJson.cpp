/*
 * Holds the non-template part of the record readers: a parser that limits nesting, and error
 * logging through one shared logger.
 */
#include "MyEntityJson.h"

namespace myjson {

namespace {

// Fails on nesting deeper than maxDepth before nlohmann builds the value.
void checkDepth(std::string_view text)
{
    // Scans the raw text first, so the 65th open level is refused before any value is built.
    // Brackets inside strings do not count.
    const size_t at = scanBrackets(text, [](size_t, int depth) { return depth <= maxDepth; });
    if (at != std::string_view::npos)
        throw nlohmann::json::parse_error::create(101, at + 1, "JSON nested too deeply", nullptr);
}

} // namespace

ordered_json parse(std::string_view text)
{
    checkDepth(text);
    return ordered_json::parse(text.begin(), text.end());
}

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

const MyLogger &recordLog()
{
    // Built on the first call and then shared by later ones.
    static const MyLogger logger(QStringLiteral("PlaylistStore"));
    return logger;
}

void logRecordError(const char *prefix, const QString &error, const QString &text)
{
    recordLog().severe(MyLogItem(QString::fromUtf8(prefix), QStringList{error, text}));
}

} // namespace myjson
