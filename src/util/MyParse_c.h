#pragma once

#include "MyJson.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Layout of formatDurationStr.
enum class MyFormatDurationType_e {
    _HH_MMSS,   // [H:]MM:SS; the hours only when there is at least one
    AutoHM,     // hours and minutes, each left out when zero; no seconds
};

// How the parts of a formatted duration are joined.
enum class MySeparatorType_e {
    Char,     // each part followed by its unit word: 小时, 分钟, 秒
    Symbol,   // the parts joined by ":"
};

// The named options of formatDurationStr.
struct MyDurationFormat {
    MySeparatorType_e separator = MySeparatorType_e::Symbol;
    MyFormatDurationType_e type = MyFormatDurationType_e::_HH_MMSS;
};

// A colour as 0xAARRGGBB (what QColor::fromRgba takes); the utilities stay free of Qt Gui.
using MyArgb = quint32;

// A time of day as hour and minute; the hour is not wrapped at 24.
struct MyTimeOfDay {
    int hour = 0;
    int minute = 0;
    bool operator==(const MyTimeOfDay &) const = default;
};

// Stateless conversions between values and the texts the interface shows or the settings rows
// hold. Nothing here throws on ordinary input: unreadable texts give nothing.
class MyParse_c {
public:
    // 65 s → "01:05"; 3,725 s → "1:02:05"; 5,400 s with {Char, AutoHM} → "1小时30分钟".
    // A negative duration formats as zero.
    static QString formatDurationStr(std::chrono::microseconds duration, MyDurationFormat format = {});
    // A lyric time tag body: minutes (two digits at least), seconds, hundredths: 65.5 → "01:05.50".
    static QString formatLyricTimeStr(double seconds);
    // 1,536 → "1.5 KB"; 1,234,567 → "1.18 MB"; ≤ 0 → "0 B". Sizes past the PB unit stay in PB.
    static QString formatFileSizeStr(qint64 bytes);
    // The number rule of the size texts: the shortest text when it has fewer than `position`
    // decimals, else `position` decimals when the fraction shows in them, else no decimals.
    static QString formatNum(double num, int position);
    // 12,345 → "1.2万"; 123,456,789 → "1.2亿".
    static QString formatNumStr(qint64 n);

    // "#aarrggbb" in lower case.
    static std::optional<QString> parseColor2String(std::optional<MyArgb> color);
    // "#rrggbb" or "rrggbb" (six digits or fewer) gets full alpha; a longer text is alpha, red, green
    // and blue, of which only the low 32 bits count (any length); nothing for non-hex text.
    static std::optional<MyArgb> parseString2Color(const std::optional<QString> &text);

    // An integer in decimal, surrounding white space allowed, with an optional sign; nothing
    // when the text is anything else or does not fit 64 bits.
    static std::optional<qint64> tryParseInt(QStringView text);

    // Settings rows: `value` is the row's value, nothing when there is no row or no value.
    // The setter is called only when the value yields something.
    template <typename T>
    static void parseSingletionEntityDB(const std::optional<QString> &value,
                                        const std::function<std::optional<T>(const QString &)> &parser,
                                        const std::function<void(T)> &setter)
    {
        if (!value)
            return;
        if (std::optional<T> parsed = parser(*value))
            setter(std::move(*parsed));
    }
    // "true" and "false" call the setter; any other text leaves the setting untouched.
    static void parseSingletionEntityDB_bool(const std::optional<QString> &value,
                                             const std::function<void(bool)> &setter);
    template <typename T>
    static void parseSingletionEntityDB_int(const std::optional<QString> &value,
                                            const std::function<std::optional<T>(qint64)> &mapper,
                                            const std::function<void(T)> &setter)
    {
        if (!value)
            return;
        if (const std::optional<qint64> n = tryParseInt(*value))
            if (std::optional<T> mapped = mapper(*n))
                setter(std::move(*mapped));
    }
    template <typename E>
    static std::optional<E> parseIntStr2Enum(const std::optional<QString> &text,
                                             const std::function<std::optional<E>(qint64)> &mapper)
    {
        if (!text)
            return std::nullopt;
        const std::optional<qint64> n = tryParseInt(*text);
        return n ? mapper(*n) : std::nullopt;
    }

    static MyTimeOfDay parseMinute2TimeOfDay(qint64 minutes);
    // The integers of a JSON list, in order: integers as they are, texts that read as integers;
    // anything else (1.5, a word, a list) is dropped. A value that is not a list gives [].
    static QList<qint64> parseListItemToInt(const ordered_json &list);
    // The text as a JSON list of integers; nothing (and one SEVERE entry) when it is not a list.
    static std::optional<QList<qint64>> tryParseStringToListInt(const QString &text);
};
