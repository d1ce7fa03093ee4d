#pragma once

#include "MyBoxDecoration_c.h"

#include <QObject>

#include <functional>

// The theme's builders: functions of the view's arguments that give plain decoration data. Every
// builder also takes `u`, the size of one design unit in logical pixels (MyScreen.factor in
// QML), for the lengths the themes give in design units; the other lengths are the view's own.
using MyShadowBuilder = std::function<QList<MyBoxShadow_c>(double size, double u)>;
using MyBtnDecorationBuilder =
    std::function<std::optional<MyBoxDecoration_c>(double h, double w, MyBoxShape_e shape, bool choice, double u)>;
using MyInputDecorationBuilder = std::function<std::optional<MyBoxDecoration_c>(double h, double u)>;
using MyListBoxDecorationBuilder = std::function<std::optional<MyBoxDecoration_c>(bool selected, double rowHeight, double u)>;
using MyGridBoxDecorationBuilder = std::function<std::optional<MyBoxDecoration_c>(bool selected, double u)>;
using MyDecorationBuilder = std::function<std::optional<MyBoxDecoration_c>(double u)>;
using MyIconCircleDecorationBuilder = std::function<MyBoxDecoration_c(double size, double u)>;
using MyIconRectDecorationBuilder = std::function<MyBoxDecoration_c(double radius, double size, double u)>;
using MyLengthBuilder = std::function<double(double u)>;

// The leading image of list rows. QML: showBorder, showShadow, border ({color, width} or null),
// boxShadow (list of shadows or null; null lets the image fall back to the theme's image shadows).
struct MyThemeListLeadImg_c {
    Q_GADGET
    Q_PROPERTY(bool showBorder MEMBER showBorder CONSTANT)
    Q_PROPERTY(bool showShadow MEMBER showShadow CONSTANT)
    Q_PROPERTY(QVariant border READ borderVariant CONSTANT)
    Q_PROPERTY(QVariant boxShadow READ boxShadowVariant CONSTANT)
public:
    bool showBorder = true;
    bool showShadow = true;
    std::optional<MyBorder_c> border;
    std::optional<QList<MyBoxShadow_c>> boxShadow;

    QVariant borderVariant() const;
    QVariant boxShadowVariant() const;
};

// The on/off switch and the option switch. QML: the four colours, hasBorderWidth and
// borderWidth(u) (0 without a builder).
struct MyThemeSwitchDecoration_c {
    Q_GADGET
    Q_PROPERTY(QColor boolBorderColor MEMBER boolBorderColor CONSTANT)
    Q_PROPERTY(QColor boolBackgroundColor MEMBER boolBackgroundColor CONSTANT)
    Q_PROPERTY(QColor boolItemColor MEMBER boolItemColor CONSTANT)
    Q_PROPERTY(QColor textBackgroundColor MEMBER textBackgroundColor CONSTANT)
    Q_PROPERTY(bool hasBorderWidth READ hasBorderWidth CONSTANT)
public:
    QColor boolBorderColor = Qt::white;
    QColor boolBackgroundColor = Qt::white;
    QColor boolItemColor = myArgb(0xFFF2F2F9);
    QColor textBackgroundColor = Qt::white;
    MyLengthBuilder borderWidth;

    bool hasBorderWidth() const { return bool(borderWidth); }
    Q_INVOKABLE double borderWidthOf(double u) const { return borderWidth ? borderWidth(u) : 0.0; }
};

// Background colours of content buttons and content blocks.
struct MyThemeContentDecoration_c {
    Q_GADGET
    Q_PROPERTY(QColor btnBackgroundColor MEMBER btnBackgroundColor CONSTANT)
    Q_PROPERTY(QColor blockBackgroundColor MEMBER blockBackgroundColor CONSTANT)
public:
    QColor btnBackgroundColor = myArgb(0xFFF7FAFD);
    QColor blockBackgroundColor = myArgb(0xFFF6F8FC);
};

// The now-playing page's cover icon. QML: color, circleDecoration(size, u), rectDecoration(radius, size, u).
struct MyThemeIconDecoration_c {
    Q_GADGET
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
public:
    MyIconCircleDecorationBuilder circleDecoration;
    MyIconRectDecorationBuilder rectDecoration;
    QColor color = myArgb(0xFFF7F8FC);

    MyThemeIconDecoration_c();
    Q_INVOKABLE QVariant circleDecorationOf(double size, double u) const;
    Q_INVOKABLE QVariant rectDecorationOf(double radius, double size, double u) const;

    // The light themes' cover decorations (lengths relative to the cover size s).
    static MyBoxDecoration_c defLightPhotoCircleDecoration(double s);
    static MyBoxDecoration_c defLightPhotoRectDecoration(double radius, double s);
};

// Progress bars. QML: shadowColor (colour or null), gradient (gradient or null),
// decorationOf(u), foregroundDecorationOf(u) (decorations or null).
struct MyThemeProgress_c {
    Q_GADGET
    Q_PROPERTY(QVariant shadowColor READ shadowColorVariant CONSTANT)
    Q_PROPERTY(QVariant gradient READ gradientVariant CONSTANT)
public:
    std::optional<QColor> shadowColor;
    std::optional<MyGradient_c> gradient;
    MyDecorationBuilder decoration;
    MyDecorationBuilder foregroundDecoration;

    QVariant shadowColorVariant() const;
    QVariant gradientVariant() const;
    Q_INVOKABLE QVariant decorationOf(double u) const;
    Q_INVOKABLE QVariant foregroundDecorationOf(double u) const;

    // The light themes' bars and the night themes' bars.
    static MyThemeProgress_c buildLight();
    static MyThemeProgress_c buildNight();
};

// The favourites card. QML: decorationOf(u), foregroundDecorationOf(u).
struct MyThemeFavoryListDecoration_c {
    Q_GADGET
public:
    MyDecorationBuilder decoration;
    MyDecorationBuilder foregroundDecoration;

    Q_INVOKABLE QVariant decorationOf(double u) const;
    Q_INVOKABLE QVariant foregroundDecorationOf(double u) const;

    static MyThemeFavoryListDecoration_c buildNight();
};

Q_DECLARE_METATYPE(MyThemeListLeadImg_c)
Q_DECLARE_METATYPE(MyThemeSwitchDecoration_c)
Q_DECLARE_METATYPE(MyThemeContentDecoration_c)
Q_DECLARE_METATYPE(MyThemeIconDecoration_c)
Q_DECLARE_METATYPE(MyThemeProgress_c)
Q_DECLARE_METATYPE(MyThemeFavoryListDecoration_c)
