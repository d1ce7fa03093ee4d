/*
 * Converts a sheet size to and from a QML map; -1 stands for unlimited width, and reading any
 * negative width back restores it.
 */
#include "MySize.h"

QVariantMap MySize_c::toVariant() const
{
    return {{QStringLiteral("height"), height}, {QStringLiteral("width"), unlimitedWidth() ? -1.0 : width}};
}

std::optional<MySize_c> MySize_c::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    bool ok = false;
    const double h = map.value(QStringLiteral("height")).toDouble(&ok);
    // Written as a negation so that NaN is refused too; zero passes.
    if (!ok || !(h >= 0))
        return std::nullopt;
    MySize_c size;
    size.height = h;
    const double w = map.value(QStringLiteral("width")).toDouble(&ok);
    if (ok && w >= 0)
        size.width = w;
    return size;
}
