/*
 * Turns decoration, gradient and shadow records into variants that QML can read, and decides when
 * a decoration would draw nothing. MyBoxDecoration_c::toVariant drives the rest: it asks isEmpty,
 * converts the gradient or takes the colour, then hands the visible shadows to myShadowsVariant.
 * No state is kept between calls.
 */
#include "MyBoxDecoration_c.h"

#include <cmath>

double MyGradient_c::stopAt(qsizetype i) const
{
    // `stops` may be shorter than `colors`: indexes past its end use even spreading. Three colours
    // without stops give 0, 0.5 and 1. A single colour gives 0, which avoids a division by zero.
    if (i < stops.size())
        return stops.at(i);
    return colors.size() <= 1 ? 0.0 : double(i) / double(colors.size() - 1);
}

bool MyGradient_c::isTransparent() const
{
    for (const QColor &c : colors)
        if (c.alpha() != 0)
            return false;
    return true;
}

QVariantMap MyGradient_c::toVariant() const
{
    QVariantList colorList;
    QVariantList stopList;
    for (qsizetype i = 0; i < colors.size(); ++i) {
        colorList.append(colors.at(i));
        stopList.append(stopAt(i));
    }
    // A reversed axis, such as (1, 0) to (-1, 0), stays "angled".
    QString orientation = QStringLiteral("angled");
    if (begin == QPointF(-1, 0) && end == QPointF(1, 0))
        orientation = QStringLiteral("horizontal");
    else if (begin == QPointF(0, -1) && end == QPointF(0, 1))
        orientation = QStringLiteral("vertical");
    // Alignment -1..1 becomes a fraction 0..1: (0, -1) to (1, 1) gives x1 0.5, y1 0, x2 1, y2 1.
    return QVariantMap{
        {QStringLiteral("colors"), colorList},
        {QStringLiteral("stops"), stopList},
        {QStringLiteral("x1"), (begin.x() + 1) / 2},
        {QStringLiteral("y1"), (begin.y() + 1) / 2},
        {QStringLiteral("x2"), (end.x() + 1) / 2},
        {QStringLiteral("y2"), (end.y() + 1) / 2},
        {QStringLiteral("orientation"), orientation},
    };
}

bool MyBoxDecoration_c::isEmpty() const
{
    // A gradient hides the colour even when it is transparent, so an opaque colour beside it does
    // not count. toVariant makes the same choice.
    if (gradient ? !gradient->isTransparent() : (color && color->alpha() != 0))
        return false;
    if (border && border->width > 0 && border->color.alpha() != 0)
        return false;
    for (const MyBoxShadow_c &s : boxShadow)
        if (s.color.alpha() != 0)
            return false;
    return true;
}

QVariantList myShadowsVariant(const QList<MyBoxShadow_c> &shadows)
{
    QVariantList list;
    for (qsizetype i = 0; i < shadows.size(); ++i) {
        const MyBoxShadow_c &s = shadows.at(i);
        list.append(QVariantMap{
            {QStringLiteral("color"), s.color},
            {QStringLiteral("dx"), s.offset.x()},
            {QStringLiteral("dy"), s.offset.y()},
            {QStringLiteral("blur"), s.blurRadius},
            {QStringLiteral("spread"), s.spreadRadius},
            {QStringLiteral("z"), int(i)},
        });
    }
    return list;
}

QVariantMap MyBoxDecoration_c::toVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("empty"), isEmpty());
    if (gradient)
        map.insert(QStringLiteral("gradient"), gradient->toVariant());
    else if (color)
        map.insert(QStringLiteral("color"), *color);
    if (border && border->width > 0)
        map.insert(QStringLiteral("border"), QVariantMap{{QStringLiteral("color"), border->color},
                                                         {QStringLiteral("width"), border->width}});
    map.insert(QStringLiteral("radius"), shape == MyBoxShape_e::Circle ? 0.0 : radius);
    map.insert(QStringLiteral("circle"), shape == MyBoxShape_e::Circle);
    // Invisible shadows are left out: they would only cost items.
    QList<MyBoxShadow_c> visible;
    for (const MyBoxShadow_c &s : boxShadow)
        if (s.color.alpha() != 0)
            visible.append(s);
    // Filtering before numbering leaves no gaps in z: with the middle one of three shadows
    // invisible, the others get 0 and 1.
    map.insert(QStringLiteral("shadows"), myShadowsVariant(visible));
    return map;
}

QVariant myDecorationVariant(const std::optional<MyBoxDecoration_c> &decoration)
{
    if (!decoration)
        return QVariant::fromValue(nullptr);
    return decoration->toVariant();
}

QColor myWithOpacity(QColor color, double opacity)
{
    // The clamp keeps alpha within 0..255; opacity 0.5 gives 127.5, rounded to 128.
    color.setAlpha(int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255)));
    return color;
}
