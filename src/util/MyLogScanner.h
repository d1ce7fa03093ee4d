#pragma once

#include "MyLogger.h"

#include <optional>
#include <string>
#include <string_view>

// Fast readers of the two JSON shapes the logger writes, for the log page's reading of whole
// files (MyLogReader). Each copies runs of plain characters at once instead of taking the text
// byte by byte as a general JSON parser does. They accept only strictly well-formed JSON
// (whitespace, escapes, UTF-8 and numbers as JSON allows them) of their shape and give nothing
// for anything else, which the caller then reads the general way; so what they accept they read
// exactly as nlohmann and MyLogRecord::fromJson / MyLogItem::fromJson would.
class MyLogScanner {
public:
    // The members of a record object (nothing where a member is missing or null).
    struct Fields {
        std::optional<std::string> levelName, message, content, loggerName;
        std::optional<qint64> levelValue, time, sequenceNumber;
    };
    // An object of only the seven record members, each a text or a whole number within 64 bits as
    // the writer gives it, or null.
    static std::optional<Fields> scanRecord(std::string_view text);
    // {"prefix": text or null, "msg": [texts] or null}, given as valid UTF-8.
    static std::optional<MyLogItem> scanItem(std::string_view text);
};
