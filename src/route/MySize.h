#pragma once

#include <QVariantMap>

#include <limits>
#include <optional>

// A size a caller may choose for a sheet instead of the automatic one, in logical pixels. A width
// of positive infinity means no limit: the sheet is as wide as it may be.
struct MySize_c {
    double height = 0;
    double width = std::numeric_limits<double>::infinity();

    bool unlimitedWidth() const { return width == std::numeric_limits<double>::infinity(); }
    // For QML: {height, width}, an unlimited width as -1.
    QVariantMap toVariant() const;
    // From QML: {height, width}; a missing, negative or non-numeric width is unlimited; nothing
    // without a usable height.
    static std::optional<MySize_c> fromVariant(const QVariant &value);
    bool operator==(const MySize_c &) const = default;
};
