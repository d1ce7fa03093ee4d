/*
 * Pure calculations for sizes, colours, progress and labels: each result depends on the arguments
 * alone. Missing input is expressed as an empty optional or an invalid colour, and the functions
 * choose the fallback. The two equaliser functions are inverses of each other.
 */
#include "MyKitRules.h"

#include <QtMath>

#include <algorithm>
#include <array>

namespace MyKitRules {

double btnWidth(double size, bool shadow, bool hasIcon, qsizetype labelChars, double iconGap)
{
    // With size 80, gap 20 and four characters, a flat icon button is 80/2 + 20 + 4 × 40 = 220
    // wide, a raised one 80 + 160 = 240.
    const double start = hasIcon ? (shadow ? size : size / 2 + iconGap) : 0;
    return start + double(labelChars) * size / 2;
}

QColor btnContentColor(bool selected, bool shadow, bool hasTap, const BtnColors &theme, const BtnColors &custom)
{
    auto pick = [](const QColor &c, const QColor &t) { return c.isValid() ? c : t; };
    // Tested first, so a button without a tap looks disabled even when selected.
    if (!hasTap)
        return pick(custom.disable, theme.disable);
    if (selected)
        return pick(custom.select, theme.select);
    return shadow ? pick(custom.content, theme.content) : pick(custom.simple, theme.simple);
}

ImageFrame imageFrame(const ImageFrameIn &in)
{
    ImageFrame out;
    out.plain = !in.borderRadius && !in.showShadow && !in.showBorder && !in.circle;
    // If either side is missing, m is -1 and the minimum units win below; with m = 300 the derived
    // padding is at least 10 and the border at least 12.
    out.m = std::min(in.height.value_or(-1), in.width.value_or(-1));
    if (out.plain)
        return out;
    if (in.padding)
        out.padding = *in.padding;
    else if (in.showBorder)
        out.padding = std::max(out.m / 30, in.unit5);
    out.radius = in.circle ? 0 : in.borderRadius.value_or(0);
    if (in.showBorder)
        out.borderWidth = in.givenBorderWidth ? *in.givenBorderWidth : std::max(out.m / 25, in.unit7);
    return out;
}

double clamp01(double v)
{
    if (!(v > 0))   // NaN too
        return 0;
    return v > 1 ? 1 : v;
}

double fraction(double position, double start, double length)
{
    return length > 0 ? clamp01((position - start) / length) : 0;
}

double ringSweep(double percent) { return percent / 50 * M_PI; }

// A quarter (25 %) sweeps π/2 and so runs from π/4 to 3π/4, around π/2.
double ringStart(double sweep) { return M_PI / 2 - sweep / 2; }

double eqLength(double gainDb) { return (gainDb + 20) / 40; }

double eqGain(double f) { return f * 40 - 20; }

QString eqTagText(double gainDb)
{
    QString text = QString::number(gainDb, 'f', 1);
    // A small negative gain such as -0.04 rounds to "-0.0"; the sign is dropped.
    if (text == QLatin1String("-0.0"))
        text = QStringLiteral("0.0");
    return text + QStringLiteral(" db");
}

bool linkAllowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host, so its path is tested instead.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString switchTextLabel(const QVariantList &values, const QStringList &texts, const QVariant &value)
{
    // Of equal values the last one counts; a value without a matching text gives "".
    for (qsizetype i = values.size() - 1; i >= 0; --i)
        if (values[i] == value)
            return i < texts.size() ? texts[i] : QString();
    return {};
}

QColor listIconColor(qsizetype index)
{
    static const std::array<QRgb, 6> colours{0xFF01C48B, 0xFF66CCFF, 0xFFFFAB77, 0xFFEBC2CE, 0xFF7CC4E5, 0xFFFFE177};
    // The second modulo lifts negative remainders: -1 becomes 5.
    const qsizetype i = ((index % 6) + 6) % 6;
    return QColor::fromRgba(colours[size_t(i)]);
}

} // namespace MyKitRules
