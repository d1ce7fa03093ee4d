#pragma once

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The kit's rules for QML (singleton "MyKit"): thin calls into MyKitRules, the markdown styling
// and the opening of links. Colour sets are read from any object with the theme's property
// names (a theme record, a custom colour set, a plain JS object); a missing, null or invalid
// colour counts as not defined.
class MyKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // MyBtn.defSize (128 units) and defSimpleBtnSize (128 / 2 + 16 = 80 units: the width the list
    // kit keeps for a row's drag handle).
    Q_PROPERTY(double btnDefSize READ btnDefSize CONSTANT)
    Q_PROPERTY(double btnDefSimpleSize READ btnDefSimpleSize CONSTANT)

public:
    // The animation levels by their codes (SettingStore.useAnimatedLevel).
    enum AnimatedLevel { Undefined = -1, Disable = 10, Low = 20, Medium = 30, Height = 40 };
    Q_ENUM(AnimatedLevel)

    explicit MyKit(QObject *parent = nullptr) : QObject(parent) {}

    static constexpr double btnDefSize() { return 128; }
    static constexpr double btnDefSimpleSize() { return 128.0 / 2 + 16; }

    // MyAnimatedLevel_c::compareTo of two level codes (an unknown code counts as Undefined).
    Q_INVOKABLE int compareTo(int a, int b) const;

    Q_INVOKABLE double btnWidth(double size, bool shadow, bool hasIcon, const QString &label, double iconGap) const;
    Q_INVOKABLE QColor btnContentColor(bool selected, bool shadow, bool hasTap, const QJSValue &theme,
                                       const QJSValue &custom) const;
    // In: width, height (absent when not given), circle, borderRadius, showBorder, showShadow,
    // padding, borderWidth (of a given border), unit5, unit7. Out: plain, padding, radius,
    // borderWidth, m.
    Q_INVOKABLE QVariantMap imageFrame(const QJSValue &in) const;

    Q_INVOKABLE double clamp01(double v) const;
    Q_INVOKABLE double fraction(double position, double start, double length) const;
    Q_INVOKABLE double ringSweep(double percent) const;
    Q_INVOKABLE double ringStart(double sweep) const;
    Q_INVOKABLE double eqLength(double gainDb) const;
    Q_INVOKABLE double eqGain(double fraction) const;
    Q_INVOKABLE QString eqTagText(double gainDb) const;

    Q_INVOKABLE QString switchTextLabel(const QVariantList &values, const QStringList &texts, const QVariant &value) const;
    Q_INVOKABLE QColor listIconColor(int index) const;

    // style: mainColor, crossColor, linkColor, codeBackground, blockBackground, headingPx (6
    // numbers), bodyPx.
    Q_INVOKABLE QString markdownHtml(const QString &markdown, const QJSValue &style) const;
    Q_INVOKABLE bool linkAllowed(const QString &link) const;
    // Opens an http, https or mailto link in the system's browser or mail program; any other
    // (file:, a program's own scheme, an empty link) is refused and logged. True when opened.
    Q_INVOKABLE bool openLink(const QString &link) const;
    // The same for links a service answered: a refused one also shows the toast "链接无效".
    static bool openLinkChecked(const QString &link, bool toastRefusal);

    // A failure of a view's asynchronous work (a button's tap), logged at level severe.
    Q_INVOKABLE void logFailure(const QString &prefix, const QString &message) const;

    static QColor colourOf(const QJSValue &set, const QString &name);
};
