#pragma once

// The JSON conventions of stored records and log entries: key order as written (ordered_json),
// reals stay reals, non-ASCII text is written as UTF-8 and broken UTF-8 never throws.
#include <QString>
#include <nlohmann/json.hpp>

using ordered_json = nlohmann::ordered_json;

inline std::string toStd(const QString &s) { return s.toStdString(); }
inline QString fromStd(const std::string &s) { return QString::fromStdString(s); }

// Compact JSON text as UTF-8; invalid UTF-8 in a string is replaced, not thrown.
inline std::string dumpJsonStd(const ordered_json &j)
{
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
inline QString dumpJson(const ordered_json &j) { return fromStd(dumpJsonStd(j)); }

// Parses JSON text; returns a discarded value (is_discarded()) instead of throwing on bad input.
inline ordered_json parseJsonOrDiscard(const QString &text)
{
    return ordered_json::parse(text.toStdString(), nullptr, false);
}
