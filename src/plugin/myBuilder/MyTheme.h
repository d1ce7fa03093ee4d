#pragma once

#include "MyThemeStyles.h"

#include <QString>
#include <QVariant>

#include <array>
#include <memory>

// The keys of the built-in themes. Even positions are light themes, odd positions night themes.
enum class MyThemeIndex_e { tesseloLight, tesseloNight, NormalLight, NormalNight, SimplicityLight, SimplicityNight, GlassLight, GlassNight };

struct MyThemeIndex_c {
    static constexpr int count = 8;
    static bool isNight(MyThemeIndex_e index) { return int(index) % 2 == 1; }
    // "MyThemeIndex_e.tesseloLight" …
    static QString toText(MyThemeIndex_e index);
    static QString name(MyThemeIndex_e index);
    // The stored codes: 0 to 5, then 7 and 8 (6 is never used).
    static int toCode(MyThemeIndex_e index);
    static std::optional<MyThemeIndex_e> fromCode(qint64 code);
    static std::optional<MyThemeIndex_e> fromPosition(int position);
};

// The two looks of the toast and loading overlay.
enum class MyToastStyle_e { Light = 0, Dark = 1 };

// The named colours of a theme record. The first 24 are the ones `lerp` interpolates and
// `copyWith` replaces; `textTitleColor` is neither. Only appbarBackgroundColorCross may be absent.
enum class MyThemeColor_e {
    appbarBackgroundColorCross, shimmerBaseColor, shimmerHighlightColor, shimmerDecorationColor,
    appbarBackgroundColor, btnContentColor, btnSimpleContentColor, btnSelectContentColor,
    btnDisableContentColor, borderColor, backgroundColor, backgroundColorCross, disableColor,
    drawerBackgroundColor, dialogBarrierColor, dialogBackgroundColor, errorColor, iconWaveColor,
    imageBorderColor, primaryColor, shadowDarkColor, shadowLightColor, textMainColor, textCrossColor,
    textTitleColor,
};
inline constexpr int myThemeLerpColorCount = 24;
inline constexpr int myThemeColorCount = 25;
// "textMainColor" …
QString myThemeColorName(MyThemeColor_e color);

class MyThemeData_c;

// The fields of a theme record in declaration order, each with its default. A record is built
// from one of these with designated initialisers: MyTheme_c({.backgroundColor = …}).
struct MyThemeFields_c {
    MyShadowBuilder appbarShadow;
    MyShadowBuilder imageShadowBuilder;
    MyShadowBuilder iconCircelShadow;
    MyShadowBuilder iconRectShadow;
    MyThemeListLeadImg_c listLeadImg;
    MyThemeSwitchDecoration_c switchDecoration;
    MyThemeContentDecoration_c contentDecoration;
    MyThemeIconDecoration_c iconDecoration;
    MyThemeProgress_c progressStyle;
    MyThemeFavoryListDecoration_c favoryListStyle;
    std::optional<MyGradient_c> backgroundGradient;
    MyBtnDecorationBuilder btnDecoration;
    MyBtnDecorationBuilder btnSelectDecoration;
    MyInputDecorationBuilder inputDecoration;
    MyListBoxDecorationBuilder listBoxItemDecoration;
    MyGridBoxDecorationBuilder gridBoxItemDecoration;
    MyToastStyle_e toastStyle = MyToastStyle_e::Light;
    std::optional<QColor> appbarBackgroundColorCross;
    QColor shimmerBaseColor = myArgb(0x80000000);
    QColor shimmerHighlightColor = myArgb(0x33000000);
    QColor shimmerDecorationColor = myArgb(0x4D000000);
    QColor appbarBackgroundColor = Qt::white;
    QColor btnContentColor = myArgb(0xFFA3B4CE);
    QColor btnSimpleContentColor = myArgb(0xFFA3B4CE);
    QColor btnSelectContentColor = Qt::white;
    QColor btnDisableContentColor = myArgb(0xFFEBC2CE);
    QColor borderColor = Qt::white;
    QColor backgroundColor = myArgb(0xFFF2F2F9);
    QColor backgroundColorCross = Qt::white;
    QColor disableColor = myArgb(0xFFA3B4CE);
    QColor drawerBackgroundColor = myArgb(0xFFF2F2F9);
    QColor dialogBarrierColor = myArgb(0xB2656D78);
    QColor dialogBackgroundColor = myArgb(0xFFF2F2F9);
    QColor errorColor = myArgb(0xFFEBC2CE);
    QColor iconWaveColor = myArgb(0xB2FFFFFF);
    QColor imageBorderColor = myArgb(0xFFF2F2F9);
    QColor primaryColor = myArgb(0xFF66CCFF);
    QColor shadowDarkColor = myArgb(0x19000000);
    QColor shadowLightColor = Qt::white;
    QColor textMainColor = myArgb(0xFF323232);
    QColor textTitleColor = myArgb(0xFF656D78);
    QColor textCrossColor = myArgb(0xFFA3B4CE);

    // A colour by name (nothing only for an absent appbarBackgroundColorCross).
    std::optional<QColor> colorOf(MyThemeColor_e color) const;
    void setColor(MyThemeColor_e color, std::optional<QColor> value);
};

// Colours for copyWith: each one given replaces the record's; an absent one keeps it.
struct MyThemeColorPatch_c {
    std::array<std::optional<QColor>, myThemeLerpColorCount> colors;
    MyThemeColorPatch_c &set(MyThemeColor_e color, QColor value)
    {
        if (int(color) < myThemeLerpColorCount)
            colors[size_t(color)] = value;
        return *this;
    }
};

// The theme record: colours, one gradient, the decoration builders and six style records that
// every view takes its look from. Immutable and cheap to copy (the fields are shared).
//
// C++ reads fields through `->` (theme->textMainColor, theme->btnDecoration(h, w, shape, choice, u)).
// QML reads the record as ThemeStore.mytheme:
//   - every colour by its field name (appbarBackgroundColorCross is transparent when absent;
//     hasAppbarBackgroundColorCross tells), toastStyle (0 light, 1 dark);
//   - listLeadImg, switchDecoration, contentDecoration, iconDecoration, progressStyle,
//     favoryListStyle: the style records (MyThemeStyles.h);
//   - backgroundGradient: a gradient object or null;
//   - the builders as methods giving a decoration object or null (see MyBoxDecoration_c::toVariant),
//     a shadow list or null, with `u` the size of one design unit (MyScreen.factor):
//       appbarShadow(barHeight, u), imageShadowBuilder(size, u), iconCircelShadow(size, u),
//       iconRectShadow(size, u), btnDecoration(h, w, circle, choice, u),
//       btnSelectDecoration(h, w, circle, choice, u), inputDecoration(h, u),
//       listBoxItemDecoration(selected, rowHeight, u), gridBoxItemDecoration(selected, u).
class MyTheme_c {
    Q_GADGET
    Q_PROPERTY(QColor appbarBackgroundColorCross READ appbarBackgroundColorCrossOrTransparent CONSTANT)
    Q_PROPERTY(bool hasAppbarBackgroundColorCross READ hasAppbarBackgroundColorCross CONSTANT)
    Q_PROPERTY(QColor shimmerBaseColor READ shimmerBaseColor CONSTANT)
    Q_PROPERTY(QColor shimmerHighlightColor READ shimmerHighlightColor CONSTANT)
    Q_PROPERTY(QColor shimmerDecorationColor READ shimmerDecorationColor CONSTANT)
    Q_PROPERTY(QColor appbarBackgroundColor READ appbarBackgroundColor CONSTANT)
    Q_PROPERTY(QColor btnContentColor READ btnContentColor CONSTANT)
    Q_PROPERTY(QColor btnSimpleContentColor READ btnSimpleContentColor CONSTANT)
    Q_PROPERTY(QColor btnSelectContentColor READ btnSelectContentColor CONSTANT)
    Q_PROPERTY(QColor btnDisableContentColor READ btnDisableContentColor CONSTANT)
    Q_PROPERTY(QColor borderColor READ borderColor CONSTANT)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor CONSTANT)
    Q_PROPERTY(QColor backgroundColorCross READ backgroundColorCross CONSTANT)
    Q_PROPERTY(QColor disableColor READ disableColor CONSTANT)
    Q_PROPERTY(QColor drawerBackgroundColor READ drawerBackgroundColor CONSTANT)
    Q_PROPERTY(QColor dialogBarrierColor READ dialogBarrierColor CONSTANT)
    Q_PROPERTY(QColor dialogBackgroundColor READ dialogBackgroundColor CONSTANT)
    Q_PROPERTY(QColor errorColor READ errorColor CONSTANT)
    Q_PROPERTY(QColor iconWaveColor READ iconWaveColor CONSTANT)
    Q_PROPERTY(QColor imageBorderColor READ imageBorderColor CONSTANT)
    Q_PROPERTY(QColor primaryColor READ primaryColor CONSTANT)
    Q_PROPERTY(QColor shadowDarkColor READ shadowDarkColor CONSTANT)
    Q_PROPERTY(QColor shadowLightColor READ shadowLightColor CONSTANT)
    Q_PROPERTY(QColor textMainColor READ textMainColor CONSTANT)
    Q_PROPERTY(QColor textTitleColor READ textTitleColor CONSTANT)
    Q_PROPERTY(QColor textCrossColor READ textCrossColor CONSTANT)
    Q_PROPERTY(int toastStyle READ toastStyleInt CONSTANT)
    Q_PROPERTY(MyThemeListLeadImg_c listLeadImg READ listLeadImg CONSTANT)
    Q_PROPERTY(MyThemeSwitchDecoration_c switchDecoration READ switchDecoration CONSTANT)
    Q_PROPERTY(MyThemeContentDecoration_c contentDecoration READ contentDecoration CONSTANT)
    Q_PROPERTY(MyThemeIconDecoration_c iconDecoration READ iconDecoration CONSTANT)
    Q_PROPERTY(MyThemeProgress_c progressStyle READ progressStyle CONSTANT)
    Q_PROPERTY(MyThemeFavoryListDecoration_c favoryListStyle READ favoryListStyle CONSTANT)
    Q_PROPERTY(QVariant backgroundGradient READ backgroundGradientVariant CONSTANT)

public:
    // Every field at its default.
    MyTheme_c();
    explicit MyTheme_c(MyThemeFields_c fields);

    const MyThemeFields_c *operator->() const { return m_fields.get(); }
    const MyThemeFields_c &fields() const { return *m_fields; }

    // A new record equal to this one but for the colours given.
    MyTheme_c copyWith(const MyThemeColorPatch_c &patch = {}) const;
    // The 24 colours interpolated channel by channel towards `other` (t 0 = this, 1 = other);
    // everything else stays this record's. `other` not holding a MyTheme_c gives this record.
    MyTheme_c lerp(const QVariant &other, double t) const;
    // The toolkit's colour interpolation: a missing side fades the other in or out by opacity.
    static std::optional<QColor> lerpColor(const std::optional<QColor> &a, const std::optional<QColor> &b, double t);

    // The same colours, gradient, style colours and toast style (builders cannot be compared).
    bool sameColors(const MyTheme_c &other) const;
    // The same fields object (a copy of this record, not a rebuild).
    bool isSameRecord(const MyTheme_c &other) const { return m_fields == other.m_fields; }

    QColor appbarBackgroundColorCrossOrTransparent() const { return m_fields->appbarBackgroundColorCross.value_or(QColor(Qt::transparent)); }
    bool hasAppbarBackgroundColorCross() const { return m_fields->appbarBackgroundColorCross.has_value(); }
    QColor shimmerBaseColor() const { return m_fields->shimmerBaseColor; }
    QColor shimmerHighlightColor() const { return m_fields->shimmerHighlightColor; }
    QColor shimmerDecorationColor() const { return m_fields->shimmerDecorationColor; }
    QColor appbarBackgroundColor() const { return m_fields->appbarBackgroundColor; }
    QColor btnContentColor() const { return m_fields->btnContentColor; }
    QColor btnSimpleContentColor() const { return m_fields->btnSimpleContentColor; }
    QColor btnSelectContentColor() const { return m_fields->btnSelectContentColor; }
    QColor btnDisableContentColor() const { return m_fields->btnDisableContentColor; }
    QColor borderColor() const { return m_fields->borderColor; }
    QColor backgroundColor() const { return m_fields->backgroundColor; }
    QColor backgroundColorCross() const { return m_fields->backgroundColorCross; }
    QColor disableColor() const { return m_fields->disableColor; }
    QColor drawerBackgroundColor() const { return m_fields->drawerBackgroundColor; }
    QColor dialogBarrierColor() const { return m_fields->dialogBarrierColor; }
    QColor dialogBackgroundColor() const { return m_fields->dialogBackgroundColor; }
    QColor errorColor() const { return m_fields->errorColor; }
    QColor iconWaveColor() const { return m_fields->iconWaveColor; }
    QColor imageBorderColor() const { return m_fields->imageBorderColor; }
    QColor primaryColor() const { return m_fields->primaryColor; }
    QColor shadowDarkColor() const { return m_fields->shadowDarkColor; }
    QColor shadowLightColor() const { return m_fields->shadowLightColor; }
    QColor textMainColor() const { return m_fields->textMainColor; }
    QColor textTitleColor() const { return m_fields->textTitleColor; }
    QColor textCrossColor() const { return m_fields->textCrossColor; }
    int toastStyleInt() const { return int(m_fields->toastStyle); }
    MyThemeListLeadImg_c listLeadImg() const { return m_fields->listLeadImg; }
    MyThemeSwitchDecoration_c switchDecoration() const { return m_fields->switchDecoration; }
    MyThemeContentDecoration_c contentDecoration() const { return m_fields->contentDecoration; }
    MyThemeIconDecoration_c iconDecoration() const { return m_fields->iconDecoration; }
    MyThemeProgress_c progressStyle() const { return m_fields->progressStyle; }
    MyThemeFavoryListDecoration_c favoryListStyle() const { return m_fields->favoryListStyle; }
    QVariant backgroundGradientVariant() const;

    Q_INVOKABLE QVariant appbarShadow(double barHeight, double u) const;
    Q_INVOKABLE QVariant imageShadowBuilder(double size, double u) const;
    Q_INVOKABLE QVariant iconCircelShadow(double size, double u) const;
    Q_INVOKABLE QVariant iconRectShadow(double size, double u) const;
    Q_INVOKABLE QVariant btnDecoration(double h, double w, bool circle, bool choice, double u) const;
    Q_INVOKABLE QVariant btnSelectDecoration(double h, double w, bool circle, bool choice, double u) const;
    Q_INVOKABLE QVariant inputDecoration(double h, double u) const;
    Q_INVOKABLE QVariant listBoxItemDecoration(bool selected, double rowHeight, double u) const;
    Q_INVOKABLE QVariant gridBoxItemDecoration(bool selected, double u) const;

    // The eight built-in themes (each call builds a new toolkit theme and record).
    static MyThemeData_c tesseloLight();
    static MyThemeData_c tesseloNight();
    static MyThemeData_c normalLight();
    static MyThemeData_c normalNight();
    static MyThemeData_c simplicityLight();
    static MyThemeData_c simplicityNight();
    static MyThemeData_c glassLight();
    static MyThemeData_c glassNight();
    // The factory of a key.
    static MyThemeData_c build(MyThemeIndex_e index);

private:
    std::shared_ptr<const MyThemeFields_c> m_fields;
};
Q_DECLARE_METATYPE(MyTheme_c)

// The toolkit theme the record rides on: brightness, fonts and the toolkit's own colours, and its
// extensions (exactly one, the MyTheme_c record). The theme store turns it into the window's
// palette and font.
class MyThemeData_c {
public:
    enum class Brightness { Light, Dark };
    enum class OverlayStyle { Dark, Light };   // the toolkit's dark or light system overlay style

    struct AppBar {
        double elevation = 0;
        QColor iconColor = myArgb(0xFFA3B4CE);
        bool centerTitle = true;
        QColor backgroundColor = myArgb(0xFFF2F2F9);
        OverlayStyle overlayStyle = OverlayStyle::Dark;
        QColor systemNavigationBarColor = myArgb(0xFFF2F2F9);
        QColor statusBarColor = Qt::transparent;
        bool operator==(const AppBar &) const = default;
    };
    struct TextSelection {
        QColor cursorColor = myArgb(0xFF66CCFF);
        QColor selectionColor = myArgb(0xFFBAE2F4);
        QColor selectionHandleColor = myArgb(0xFF66CCFF);
        bool operator==(const TextSelection &) const = default;
    };
    struct BottomNavigationBar {
        QColor backgroundColor = myArgb(0xFFF2F2F9);
        QColor selectedItemColor = myArgb(0xFF66CCFF);
        QColor unselectedItemColor = myArgb(0xFFA3B4CE);
        bool operator==(const BottomNavigationBar &) const = default;
    };
    struct ButtonTheme {
        double minWidth = 88;
        double height = 36;
        QColor highlightColor = Qt::transparent;
        QColor splashColor = Qt::transparent;
        bool operator==(const ButtonTheme &) const = default;
    };

    Brightness brightness = Brightness::Light;
    // The toolkit's design generation: this program draws the older one.
    bool useMaterial3 = false;
    // The interface font. Desktop Linux has no "微软雅黑": Noto Sans CJK SC takes its place.
    QString fontFamily = QStringLiteral("Noto Sans CJK SC");
    QColor cardColor = Qt::white;
    QColor primaryColor = myArgb(0xFF66CCFF);
    QColor primaryColorLight = myArgb(0xFFA3B4CE);
    QColor primaryColorDark = myArgb(0xFF656D78);
    QColor focusColor = Qt::white;
    QColor highlightColor = myArgb(0xFF66CCFF);
    QColor disabledColor = myArgb(0xFFA3B4CE);
    QColor scaffoldBackgroundColor = myArgb(0xFFF2F2F9);
    QColor secondaryHeaderColor = Qt::white;
    QColor shadowColor = Qt::white;
    QColor splashColor = Qt::transparent;
    TextSelection textSelection;
    ButtonTheme buttonTheme;
    AppBar appBar;
    QColor iconColor = myArgb(0xFFA3B4CE);
    BottomNavigationBar bottomNavigationBar;
    QList<QVariant> extensions;

    // The initial toolkit theme: built once, the base of every factory.
    static const MyThemeData_c &lightTheme();
    // The record among the extensions; a theme without one is a programming error (throws).
    MyTheme_c mytheme() const;
};
