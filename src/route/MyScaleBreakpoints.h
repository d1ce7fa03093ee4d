#pragma once

#include <QMetaType>
#include <QVariant>

#include <optional>

// A range of a view's width-to-height ratio: `begin` inclusive, `end` exclusive; a missing begin is
// minus infinity, a missing end plus infinity. A ratio that is not a number (a zero height) lies in
// no range.
struct MyScaleBreakpoints {
    std::optional<double> begin;
    std::optional<double> end;

    bool isConformRatio(double ratio) const;
    // The ratio of the view width to the view height; zero or negative heights give no ratio.
    bool isConform(double viewWidth, double viewHeight) const;
    static double ratio(double viewWidth, double viewHeight);

    // From QML: {begin: 1.0, end: 1.5}; a missing or null member is missing. Anything else is the
    // whole line.
    static MyScaleBreakpoints fromVariant(const QVariant &value);

    // The adaptive layout's default ranges.
    static MyScaleBreakpoints defaultSmall() { return {std::nullopt, 1.0}; }
    static MyScaleBreakpoints defaultMedium() { return {1.0, 1.5}; }
    static MyScaleBreakpoints defaultLarge() { return {1.5, std::nullopt}; }

    bool operator==(const MyScaleBreakpoints &) const = default;
};
