/*
 * Turns values from QML into the plain types the rule functions take, and their results into
 * values QML can read. JS objects are read property by property through numberOf and colourOf,
 * which answer with an empty optional or an invalid colour when a property is missing or of
 * another kind, so that fallbacks can apply. Links pass through one static function that tests the
 * address before the desktop gets it.
 */
#include "MyKit.h"

#include "MyKitRules.h"
#include "MyLogger.h"
#include "MyMarkdownHtml.h"
#include "MyNetLogMask.h"
#include "MyPopup.h"
#include "SettingStore.h"

#include <QDesktopServices>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("MyKit"));
    return logger;
}

// Only a real JS number counts: 0 is a given value, while a missing property or the string "5"
// gives nullopt.
std::optional<double> numberOf(const QJSValue &in, const QString &name)
{
    const QJSValue v = in.property(name);
    if (!v.isNumber())
        return std::nullopt;
    return v.toNumber();
}

} // namespace

// Accepts a property that holds a QColor or a colour name such as "#66CCFF". Anything else gives
// an invalid QColor, which the button rules read as "not defined" and replace by the theme's
// colour.
QColor MyKit::colourOf(const QJSValue &set, const QString &name)
{
    // A set passed as undefined, null or a plain number or string has no colours to read.
    if (!set.isObject() && !set.isVariant() && !set.isQObject())
        return {};
    const QJSValue v = set.property(name);
    if (v.isUndefined() || v.isNull())
        return {};
    // A QColor is taken as it is, before the string route, so it needs no trip through text.
    const QVariant variant = v.toVariant();
    if (variant.metaType() == QMetaType::fromType<QColor>())
        return variant.value<QColor>();
    if (variant.canConvert<QString>()) {
        const QString text = variant.toString();
        if (!text.isEmpty() && QColor::isValidColorName(text))
            return QColor::fromString(text);
    }
    return {};
}

int MyKit::compareTo(int a, int b) const
{
    // Both codes are mapped to levels first, so the comparison works on levels and not on the raw
    // numbers.
    const auto level = [](int code) { return MyAnimatedLevel_c::fromCode(code).value_or(MyAnimatedLevel_e::Undefined); };
    return MyAnimatedLevel_c::compareTo(level(a), level(b));
}

double MyKit::btnWidth(double size, bool shadow, bool hasIcon, const QString &label, double iconGap) const
{
    return MyKitRules::btnWidth(size, shadow, hasIcon, label.size(), iconGap);
}

QColor MyKit::btnContentColor(bool selected, bool shadow, bool hasTap, const QJSValue &theme, const QJSValue &custom) const
{
    // Theme and custom set are read by the same property names into the same struct; the rule then
    // chooses between them colour by colour.
    auto read = [](const QJSValue &set) {
        return MyKitRules::BtnColors{colourOf(set, QStringLiteral("btnContentColor")), colourOf(set, QStringLiteral("btnSelectContentColor")),
                                     colourOf(set, QStringLiteral("btnSimpleContentColor")),
                                     colourOf(set, QStringLiteral("btnDisableContentColor"))};
    };
    return MyKitRules::btnContentColor(selected, shadow, hasTap, read(theme), read(custom));
}

QVariantMap MyKit::imageFrame(const QJSValue &in) const
{
    // Sizes, radius, padding and border width stay optional because the rule treats "not given"
    // differently from 0: a given padding of 0 stays 0, a missing one may be derived from the
    // picture's size. The flags use toBool, where a missing property is false.
    MyKitRules::ImageFrameIn f;
    f.width = numberOf(in, QStringLiteral("width"));
    f.height = numberOf(in, QStringLiteral("height"));
    f.circle = in.property(QStringLiteral("circle")).toBool();
    f.borderRadius = numberOf(in, QStringLiteral("borderRadius"));
    f.showBorder = in.property(QStringLiteral("showBorder")).toBool();
    f.showShadow = in.property(QStringLiteral("showShadow")).toBool();
    f.padding = numberOf(in, QStringLiteral("padding"));
    f.givenBorderWidth = numberOf(in, QStringLiteral("borderWidth"));
    // Without scaled units from the caller, the plain design values 5 and 7 serve as the minimums.
    f.unit5 = numberOf(in, QStringLiteral("unit5")).value_or(5);
    f.unit7 = numberOf(in, QStringLiteral("unit7")).value_or(7);
    const MyKitRules::ImageFrame out = MyKitRules::imageFrame(f);
    return {{QStringLiteral("plain"), out.plain},
            {QStringLiteral("padding"), out.padding},
            {QStringLiteral("radius"), out.radius},
            {QStringLiteral("borderWidth"), out.borderWidth},
            {QStringLiteral("m"), out.m}};
}

double MyKit::clamp01(double v) const { return MyKitRules::clamp01(v); }
double MyKit::fraction(double position, double start, double length) const
{
    return MyKitRules::fraction(position, start, length);
}
double MyKit::ringSweep(double percent) const { return MyKitRules::ringSweep(percent); }
double MyKit::ringStart(double sweep) const { return MyKitRules::ringStart(sweep); }
double MyKit::eqLength(double gainDb) const { return MyKitRules::eqLength(gainDb); }
double MyKit::eqGain(double f) const { return MyKitRules::eqGain(f); }
QString MyKit::eqTagText(double gainDb) const { return MyKitRules::eqTagText(gainDb); }

QString MyKit::switchTextLabel(const QVariantList &values, const QStringList &texts, const QVariant &value) const
{
    return MyKitRules::switchTextLabel(values, texts, value);
}

QColor MyKit::listIconColor(int index) const { return MyKitRules::listIconColor(index); }

QString MyKit::markdownHtml(const QString &markdown, const QJSValue &style) const
{
    MyMarkdownStyle_c s;
    s.mainColor = colourOf(style, QStringLiteral("mainColor"));
    s.crossColor = colourOf(style, QStringLiteral("crossColor"));
    s.linkColor = colourOf(style, QStringLiteral("linkColor"));
    s.codeBackground = colourOf(style, QStringLiteral("codeBackground"));
    s.blockBackground = colourOf(style, QStringLiteral("blockBackground"));
    const QJSValue headings = style.property(QStringLiteral("headingPx"));
    // Reads at most six sizes; a short array or an entry that is not a number leaves the style's
    // own default at that index.
    for (quint32 i = 0; i < 6 && headings.isArray(); ++i)
        if (headings.property(i).isNumber())
            s.headingPx[i] = headings.property(i).toNumber();
    if (const auto body = numberOf(style, QStringLiteral("bodyPx")))
        s.bodyPx = *body;
    return myMarkdownToHtml(markdown, s);
}

bool MyKit::linkAllowed(const QString &link) const { return MyKitRules::linkAllowed(QUrl(link)); }

bool MyKit::openLink(const QString &link) const { return openLinkChecked(link, false); }

bool MyKit::openLinkChecked(const QString &link, bool toastRefusal)
{
    const QUrl url(link);
    if (!MyKitRules::linkAllowed(url)) {
        // An address whose scheme starts with "http" can still be refused, for example for lack of
        // a host; it is logged through the mask, any other link cut to its first 200 characters.
        const QString shown = url.scheme().startsWith(QLatin1String("http")) ? MyNetLogMask::url(url) : link.left(200);
        mylog().warning(MyLogItem(QStringLiteral("链接未打开"), QStringList{shown}));
        if (toastRefusal)
            MyPopup::showSWinToast(QStringLiteral("链接无效"));
        return false;
    }
    // The result is the desktop service's own answer, so an allowed link can still return false.
    return QDesktopServices::openUrl(url);
}

void MyKit::logFailure(const QString &prefix, const QString &message) const
{
    mylog().severe(MyLogItem(prefix, QStringList{message}));
}
