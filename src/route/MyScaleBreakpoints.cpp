/*
 * Tests a view's width divided by its height against an optional lower and upper bound; ratio()
 * reports an unusable size as NaN, which isConformRatio() then refuses.
 */
#include "MyScaleBreakpoints.h"

#include <QVariantMap>

#include <cmath>
#include <limits>

double MyScaleBreakpoints::ratio(double viewWidth, double viewHeight)
{
    if (!(viewHeight > 0) || !std::isfinite(viewWidth))
        return std::numeric_limits<double>::quiet_NaN();
    return viewWidth / viewHeight;
}

bool MyScaleBreakpoints::isConformRatio(double r) const
{
    // Needed because a range with neither bound would otherwise accept NaN.
    if (std::isnan(r))
        return false;
    if (begin && !(*begin <= r))
        return false;
    // The end is exclusive, so adjoining ranges never overlap: 1200 by 800 gives 1.5, outside 1.0
    // to 1.5 but inside 1.5 upwards.
    if (end && !(r < *end))
        return false;
    return true;
}

bool MyScaleBreakpoints::isConform(double viewWidth, double viewHeight) const
{
    return isConformRatio(ratio(viewWidth, viewHeight));
}

MyScaleBreakpoints MyScaleBreakpoints::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const auto member = [&map](const char *name) -> std::optional<double> {
        const QVariant v = map.value(QLatin1String(name));
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!v.isValid() || v.isNull() || !ok)
            return std::nullopt;
        return d;
    };
    return {member("begin"), member("end")};
}
