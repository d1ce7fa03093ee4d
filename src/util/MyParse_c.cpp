/*
 * Turns durations, lyric times, sizes, counts and colours into display text, and reads colours,
 * integers and JSON lists back from text. The functions keep no state between calls. Sizes and
 * counts share the decimal rounding of toStringAsFixed, while setting texts and the string items
 * of a JSON list are read by the same tryParseInt. Unusable text yields an empty optional, a
 * dropped item or an uncalled setter.
 */
#include "MyParse_c.h"

#include "MyLogger.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

QString twoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The fixed-point text of x with `digits` decimals, rounded to the nearest and half away from
// zero, decided on the exact binary value (1.125 → "1.13", 1.005 → "1.00" since 1.005 is stored
// just below it). The exact expansion comes from printf, which is exact on glibc.
QString toStringAsFixed(double x, int digits)
{
    // Infinity and NaN have no decimal point in their text, and the digit lookup below needs one.
    if (!std::isfinite(x))
        return QString::number(x);
    // A finite double has at most 309 digits before the point, so with 80 decimals it fits in 512
    // bytes. The deciding digit is read at index `digits` after the point, so `digits` must stay
    // below 80.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.80f", std::fabs(x));
    QByteArray text(buf);
    const qsizetype point = text.indexOf('.');
    const bool roundUp = text.at(point + 1 + digits) >= '5';
    text.truncate(digits > 0 ? point + 1 + digits : point);
    // The carry runs left through nines: 9.96 with one decimal is cut to 9.9, turns into 0.0 and,
    // with no digit left to raise, gets a leading 1, giving 10.0.
    if (roundUp) {
        qsizetype i = text.size() - 1;
        for (; i >= 0; --i) {
            if (text[i] == '.')
                continue;
            if (text[i] == '9') {
                text[i] = '0';
                continue;
            }
            ++text[i];
            break;
        }
        if (i < 0)
            text.prepend('1');
    }
    if (x < 0)
        text.prepend('-');
    return QString::fromLatin1(text);
}

} // namespace

QString MyParse_c::formatDurationStr(std::chrono::microseconds duration, MyDurationFormat format)
{
    const qint64 t = std::max<qint64>(duration.count(), 0);
    // These are totals, not remainders, so the larger unit is subtracted below: 3,725 s gives h =
    // 1, m = 62, s = 3725, hence 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds.
    const qint64 h = t / 3'600'000'000LL;
    const qint64 m = t / 60'000'000LL;
    const qint64 s = t / 1'000'000LL;
    QString hours, minutes, seconds;
    if (format.type == MyFormatDurationType_e::_HH_MMSS) {
        if (h != 0)
            hours = QString::number(h);
        minutes = twoDigits(m - 60 * h);
        seconds = twoDigits(s - 60 * m);
    } else {
        // With AutoHM a duration under one minute leaves every part empty, so the result is an
        // empty string.
        if (h >= 1)
            hours = QString::number(h);
        if (m - 60 * h >= 1)
            minutes = QString::number(m - 60 * h);
    }
    if (format.separator == MySeparatorType_e::Char) {
        QString out;
        if (!hours.isEmpty())
            out += hours + QStringLiteral("小时");
        if (!minutes.isEmpty())
            out += minutes + QStringLiteral("分钟");
        if (!seconds.isEmpty())
            out += seconds + QStringLiteral("秒");
        return out;
    }
    QStringList parts;
    for (const QString &part : {hours, minutes, seconds})
        if (!part.isEmpty())
            parts << part;
    return parts.join(u':');
}

// The upper bound keeps x * 1000 below the 64-bit limit of about 9.22e18, which llround must not
// exceed. NaN, zero and negative times also give the zero tag.
QString MyParse_c::formatLyricTimeStr(double x)
{
    // Whole milliseconds first: 1.36 s is 1359.9999… ms as a double, and the hundredths taken from
    // that would write it back as 1.35. The hundredths are still truncated (12.349 s → 12.34).
    if (!std::isfinite(x) || !(x > 0) || x >= 9.0e15)
        return QStringLiteral("00:00.00");
    const qint64 ms = std::llround(x * 1000);
    const qint64 minutes = ms / 60000;
    const qint64 seconds = ms / 1000 % 60;
    const qint64 hundredths = ms % 1000 / 10;
    const QString m = minutes < 10 ? QStringLiteral("0") + QString::number(minutes) : QString::number(minutes);
    return m + u':' + twoDigits(seconds) + u'.' + twoDigits(hundredths);
}

QString MyParse_c::formatFileSizeStr(qint64 bytes)
{
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    if (bytes <= 0)
        return QStringLiteral("0 B");
    // The exponent picks the unit: 1,234,567 has a base-1024 logarithm of about 2.02, so e = 2 and
    // the number is 1.177 MB. The largest 64-bit sizes reach exponent 6, which the clamp keeps
    // inside the table; zero has returned earlier because it has no logarithm.
    int e = int(std::log(double(bytes)) / std::log(1024.0));
    e = std::min(e, 5);
    const double n = double(bytes) / std::pow(1024.0, e);
    return formatNum(n, 2) + u' ' + QLatin1String(units[e]);
}

QString MyParse_c::formatNum(double num, int position)
{
    if (num != std::trunc(num)) {
        const QString shortest = QString::number(num, 'f', QLocale::FloatingPointShortest);
        const qsizetype point = shortest.indexOf(u'.');
        const qsizetype decimals = point < 0 ? 0 : shortest.size() - point - 1;
        if (decimals < position)
            return shortest;
    }
    // The remainder is the fraction counted in units of the last decimal, and under half a unit it
    // would print as zeros. With two decimals, 1.004 leaves 0.4 and prints as 1, while 1.177
    // leaves 17.7 and prints as 1.18.
    const double scale = std::pow(10.0, position);
    if (std::fmod(num * scale, scale) >= 0.5)
        return toStringAsFixed(num, position);
    return toStringAsFixed(num, 0);
}

QString MyParse_c::formatNumStr(qint64 n)
{
    if (n < 10'000)
        return QString::number(n);
    // The unit is chosen before rounding, and the one decimal is kept even when it is zero: 10,000
    // gives 1.0万 and 99,999 gives 10.0万.
    if (n < 100'000'000)
        return toStringAsFixed(double(n) / 10'000, 1) + QStringLiteral("万");
    return toStringAsFixed(double(n) / 10'000 / 10'000, 1) + QStringLiteral("亿");
}

std::optional<QString> MyParse_c::parseColor2String(std::optional<MyArgb> color)
{
    if (!color)
        return std::nullopt;
    return QStringLiteral("#%1").arg(*color, 8, 16, QLatin1Char('0'));
}

std::optional<MyArgb> MyParse_c::parseString2Color(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QStringView rest(*text);
    if (rest.startsWith(u'#'))
        rest = rest.mid(1);
    if (rest.isEmpty())
        return std::nullopt;
    for (QChar c : rest) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return std::nullopt;
    }
    // Only the low 32 bits count, so a text of any length reads: its last eight digits.
    bool ok = false;
    quint64 value = rest.right(8).toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Six digits hold at most 0xFFFFFF, so the addition only fills the empty alpha byte: ff8000
    // becomes 0xFFFF8000. Seven digits or more already reach into alpha and stay as written.
    if (rest.size() <= 6)
        value += 0xFF000000u;
    return MyArgb(value & 0xFFFFFFFFu);
}

std::optional<qint64> MyParse_c::tryParseInt(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // A sign counts only in first place and with something after it, so a lone "-" is refused
        // here. Range is left to toLongLong, which clears ok on overflow.
        const bool sign = i == 0 && (c == u'+' || c == u'-') && t.size() > 1;
        if (!sign && !(c >= u'0' && c <= u'9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

void MyParse_c::parseSingletionEntityDB_bool(const std::optional<QString> &value,
                                             const std::function<void(bool)> &setter)
{
    if (!value)
        return;
    if (*value == QLatin1String("true"))
        setter(true);
    else if (*value == QLatin1String("false"))
        setter(false);
}

MyTimeOfDay MyParse_c::parseMinute2TimeOfDay(qint64 minutes)
{
    const qint64 minute = ((minutes % 60) + 60) % 60;
    return MyTimeOfDay{int(minutes / 60), int(minute)};
}

QList<qint64> MyParse_c::parseListItemToInt(const ordered_json &list)
{
    QList<qint64> out;
    if (!list.is_array())
        return out;
    for (const auto &item : list) {
        // Unsigned values must be tested first, because is_number_integer is true for them too and
        // a value above the signed maximum would then be converted to a wrong number. Here it is
        // dropped.
        if (item.is_number_unsigned()) {
            const auto u = item.get<std::uint64_t>();
            if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
                out << qint64(u);
        } else if (item.is_number_integer()) {
            out << item.get<qint64>();
        } else if (item.is_string()) {
            if (const auto n = tryParseInt(fromStd(item.get<std::string>())))
                out << *n;
        }
    }
    return out;
}

std::optional<QList<qint64>> MyParse_c::tryParseStringToListInt(const QString &text)
{
    const ordered_json j = parseJsonOrDiscard(text);
    QString error;
    if (j.is_discarded())
        error = QStringLiteral("not valid JSON");
    else if (!j.is_array())
        error = QStringLiteral("not a JSON list");
    if (!error.isEmpty()) {
        MyLogger::_instance().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{error, text}));
        return std::nullopt;
    }
    return parseListItemToInt(j);
}
