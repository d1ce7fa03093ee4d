#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QVariant>

#include <optional>

// Plain data of the theme's decorations. The theme's builders return these; the view item
// MyBoxDecoration (qml/components/global) draws them. Lengths are logical pixels.

// The shape of a decorated box.
enum class MyBoxShape_e { Rectangle = 0, Circle = 1 };

// A soft or sharp shadow under a box: the box's shape moved by `offset`, grown by `spread` on
// every side, then blurred (blurRadius 0 gives a sharp copy). Painted in list order, under the box.
struct MyBoxShadow_c {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
    double spreadRadius = 0;

    // The Gaussian σ of a blur radius: radius × 0.57735 + 0.5, 0 for no blur.
    static double blurSigma(double blurRadius) { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0; }
    bool operator==(const MyBoxShadow_c &) const = default;
};

// One colour and width on all four sides, drawn inside the box's edge.
struct MyBorder_c {
    QColor color;
    double width = 0;
    bool operator==(const MyBorder_c &) const = default;
};

// A linear gradient between two alignment points of the box: (-1, -1) is the top-left corner,
// (1, 1) the bottom-right, (0, 0) the centre. Stops are spread evenly when `stops` is empty.
struct MyGradient_c {
    QList<QColor> colors;
    QList<double> stops;
    QPointF begin{-1, 0};
    QPointF end{1, 0};

    // Left to right with evenly spread stops.
    static MyGradient_c horizontal(QList<QColor> colors) { return MyGradient_c{std::move(colors), {}, {-1, 0}, {1, 0}}; }
    // Top centre to bottom right (the page backgrounds).
    static MyGradient_c topCenterToBottomRight(QList<QColor> colors)
    {
        return MyGradient_c{std::move(colors), {}, {0, -1}, {1, 1}};
    }
    // The position (0 to 1) of stop i.
    double stopAt(qsizetype i) const;
    bool isTransparent() const;
    // {colors: [color…], stops: [real…], x1, y1, x2, y2 (fractions 0..1 of the box), orientation:
    // "horizontal", "vertical" or "angled"}.
    QVariantMap toVariant() const;
    bool operator==(const MyGradient_c &) const = default;
};

// A box decoration: fill colour, optional gradient (painted instead of the colour), optional
// border, one corner radius for all corners (none for a circle), the shape, and the shadows.
struct MyBoxDecoration_c {
    std::optional<QColor> color;
    std::optional<MyGradient_c> gradient;
    std::optional<MyBorder_c> border;
    double radius = 0;
    MyBoxShape_e shape = MyBoxShape_e::Rectangle;
    QList<MyBoxShadow_c> boxShadow;

    // Nothing would show: no visible fill, gradient, border or shadow.
    bool isEmpty() const;

    // What MyBoxDecoration reads (a JavaScript object in QML):
    //   empty: bool                      — draws nothing; the item then creates no child
    //   color: color | undefined         — the fill (undefined: none; never set with a gradient)
    //   gradient: {see MyGradient_c} | undefined
    //   border: {color, width} | undefined
    //   radius: real, circle: bool
    //   shadows: [{color, dx, dy, blur, spread, z}] — z is the painting order among shadows
    QVariantMap toVariant() const;
    bool operator==(const MyBoxDecoration_c &) const = default;
};

// `nothing` for QML: a builder that gives no decoration (JavaScript null).
QVariant myDecorationVariant(const std::optional<MyBoxDecoration_c> &decoration);
QVariantList myShadowsVariant(const QList<MyBoxShadow_c> &shadows);
// A colour with its alpha replaced by `opacity` (0 to 1).
QColor myWithOpacity(QColor color, double opacity);
// 0xAARRGGBB as a colour.
inline QColor myArgb(quint32 argb) { return QColor::fromRgba(argb); }
