/*
 * Derives new themes from existing ones and turns their style records into values QML can read. A
 * MyTheme_c holds its fields as a const record behind a shared pointer, so copyWith and lerp copy
 * the record, change the copy and wrap it in a new theme. Colours are reached by enum value
 * through a table of member pointers, which lets loops patch, blend and compare them. Style
 * builders are stored callables: a wrapper runs one, converts its result, and returns null to QML
 * when none is set. MyThemeData_c carries the theme as one variant in a list and finds it by type.
 */
#include "MyTheme.h"

#include <stdexcept>

// ---- MyThemeIndex_c

QString MyThemeIndex_c::name(MyThemeIndex_e index)
{
    // Must stay in enum order, because the enum value is the index and is not range-checked.
    static const char *const names[] = {"tesseloLight", "tesseloNight", "NormalLight", "NormalNight",
                                        "SimplicityLight", "SimplicityNight", "GlassLight", "GlassNight"};
    return QString::fromLatin1(names[int(index)]);
}

// Position 7, for example, gives "MyThemeIndex_e.GlassNight".
QString MyThemeIndex_c::toText(MyThemeIndex_e index) { return QStringLiteral("MyThemeIndex_e.") + name(index); }

// Codes match positions up to 5 and then skip 6, so position 6 becomes code 7 and position 7
// becomes code 8. fromCode has to mirror this gap.
int MyThemeIndex_c::toCode(MyThemeIndex_e index)
{
    const int position = int(index);
    return position < 6 ? position : position + 1;
}

// Inverse of toCode. The full 64-bit value is tested before the cast, so a huge code is rejected
// instead of being narrowed into range. Code 6, negative codes and codes above 8 give nullopt.
std::optional<MyThemeIndex_e> MyThemeIndex_c::fromCode(qint64 code)
{
    if (code >= 0 && code <= 5)
        return MyThemeIndex_e(code);
    if (code == 7 || code == 8)
        return MyThemeIndex_e(code - 1);
    return std::nullopt;
}

// Positions have no gap, unlike codes: 6 is valid here but not in fromCode, where 7 stands for the
// same theme.
std::optional<MyThemeIndex_e> MyThemeIndex_c::fromPosition(int position)
{
    if (position < 0 || position >= count)
        return std::nullopt;
    return MyThemeIndex_e(position);
}

// ---- colours by name

QString myThemeColorName(MyThemeColor_e color)
{
    // Indexed by enum value, so a new colour needs its name at the matching place. The fixed size
    // makes a surplus name a compile error, but a forgotten one would leave a null pointer at the
    // end.
    static const char *const names[myThemeColorCount] = {
        "appbarBackgroundColorCross", "shimmerBaseColor", "shimmerHighlightColor", "shimmerDecorationColor",
        "appbarBackgroundColor", "btnContentColor", "btnSimpleContentColor", "btnSelectContentColor",
        "btnDisableContentColor", "borderColor", "backgroundColor", "backgroundColorCross", "disableColor",
        "drawerBackgroundColor", "dialogBarrierColor", "dialogBackgroundColor", "errorColor", "iconWaveColor",
        "imageBorderColor", "primaryColor", "shadowDarkColor", "shadowLightColor", "textMainColor", "textCrossColor",
        "textTitleColor"};
    return QString::fromLatin1(names[int(color)]);
}

namespace {

// The colour members in the order of MyThemeColor_e, after appbarBackgroundColorCross.
QColor MyThemeFields_c::*colorMember(MyThemeColor_e color)
{
    // appbarBackgroundColorCross has no entry because its field is an optional, which a pointer to
    // a QColor member cannot address. That shifts the table by one: enum value 1 reads entry 0.
    // Value 0 would read entry -1, so callers must handle that colour before coming here.
    static QColor MyThemeFields_c::*const members[myThemeColorCount - 1] = {
        &MyThemeFields_c::shimmerBaseColor, &MyThemeFields_c::shimmerHighlightColor,
        &MyThemeFields_c::shimmerDecorationColor, &MyThemeFields_c::appbarBackgroundColor,
        &MyThemeFields_c::btnContentColor, &MyThemeFields_c::btnSimpleContentColor,
        &MyThemeFields_c::btnSelectContentColor, &MyThemeFields_c::btnDisableContentColor,
        &MyThemeFields_c::borderColor, &MyThemeFields_c::backgroundColor, &MyThemeFields_c::backgroundColorCross,
        &MyThemeFields_c::disableColor, &MyThemeFields_c::drawerBackgroundColor,
        &MyThemeFields_c::dialogBarrierColor, &MyThemeFields_c::dialogBackgroundColor,
        &MyThemeFields_c::errorColor, &MyThemeFields_c::iconWaveColor, &MyThemeFields_c::imageBorderColor,
        &MyThemeFields_c::primaryColor, &MyThemeFields_c::shadowDarkColor, &MyThemeFields_c::shadowLightColor,
        &MyThemeFields_c::textMainColor, &MyThemeFields_c::textCrossColor, &MyThemeFields_c::textTitleColor};
    return members[int(color) - 1];
}

// Blends one channel: 10 to 20 at t 0.25 is 12.5 and gives 12. The clamp matters when t leaves
// 0..1: 0 to 200 at t 1.5 would be 300 and gives 255.
int lerpChannel(int a, int b, double t)
{
    // The toolkit truncates the interpolated channel.
    return std::clamp(int(a + (b - a) * t), 0, 255);
}

// Changes the alpha and keeps red, green and blue. Unlike lerpChannel it rounds: alpha 255 at
// factor 0.5 is 127.5 and gives 128.
QColor scaleAlpha(const QColor &c, double factor)
{
    QColor out = c;
    out.setAlpha(std::clamp(int(std::lround(c.alpha() * factor)), 0, 255));
    return out;
}

} // namespace

// The result can be empty for appbarBackgroundColorCross alone; the other colours are plain fields
// and have a value.
std::optional<QColor> MyThemeFields_c::colorOf(MyThemeColor_e color) const
{
    if (color == MyThemeColor_e::appbarBackgroundColorCross)
        return appbarBackgroundColorCross;
    return this->*colorMember(color);
}

// An empty value clears appbarBackgroundColorCross but leaves any other colour as it was, since
// those fields cannot be absent.
void MyThemeFields_c::setColor(MyThemeColor_e color, std::optional<QColor> value)
{
    if (color == MyThemeColor_e::appbarBackgroundColorCross) {
        appbarBackgroundColorCross = value;
        return;
    }
    if (value)
        this->*colorMember(color) = *value;
}

// ---- style records

QVariant MyThemeListLeadImg_c::borderVariant() const
{
    // A border of width 0 is still reported here, whereas MyBoxDecoration_c::toVariant leaves it
    // out.
    if (!border)
        return QVariant::fromValue(nullptr);
    return QVariantMap{{QStringLiteral("color"), border->color}, {QStringLiteral("width"), border->width}};
}

QVariant MyThemeListLeadImg_c::boxShadowVariant() const
{
    // Null means no list was set; a list that is set but empty reaches QML as an empty array.
    if (!boxShadow)
        return QVariant::fromValue(nullptr);
    return myShadowsVariant(*boxShadow);
}

// Both builders start out set, so a default record yields the light photo decorations rather than
// null. The lambdas ignore their last argument because these defaults scale with the size alone.
MyThemeIconDecoration_c::MyThemeIconDecoration_c()
    : circleDecoration([](double s, double) { return defLightPhotoCircleDecoration(s); })
    , rectDecoration([](double r, double s, double) { return defLightPhotoRectDecoration(r, s); })
{
}

QVariant MyThemeIconDecoration_c::circleDecorationOf(double size, double u) const
{
    return circleDecoration ? QVariant(circleDecoration(size, u).toVariant()) : QVariant::fromValue(nullptr);
}

QVariant MyThemeIconDecoration_c::rectDecorationOf(double radius, double size, double u) const
{
    return rectDecoration ? QVariant(rectDecoration(radius, size, u).toVariant()) : QVariant::fromValue(nullptr);
}

// Shadow offsets, blur and spread are fractions of s, so the look scales with the picture. For s =
// 120 the dark shadow has offset 3, blur 6 and spread 3, the first white one offset -3, blur 12
// and spread 4, and the last is a sharp white copy moved by -0.6. The shape stays Rectangle: the
// radius s / 2 is what rounds a square of side s into a circle.
MyBoxDecoration_c MyThemeIconDecoration_c::defLightPhotoCircleDecoration(double s)
{
    MyBoxDecoration_c d;
    d.color = myArgb(0xFFF2F2F9);
    d.radius = s / 2;
    d.boxShadow = {{myArgb(0x19000000), {s / 40, s / 40}, s / 20, s / 40},
                   {Qt::white, {-s / 40, -s / 40}, s / 10, s / 30},
                   {Qt::white, {-s / 200, -s / 200}, 0, 0}};
    return d;
}

// Here the corner radius is taken as given and s scales the shadows alone. For s = 200 the first
// white shadow has offset -5, blur 20 and spread 4; the sharp one is moved by -0.8.
MyBoxDecoration_c MyThemeIconDecoration_c::defLightPhotoRectDecoration(double radius, double s)
{
    MyBoxDecoration_c d;
    d.color = myArgb(0xFFF2F2F9);
    d.radius = radius;
    d.boxShadow = {{myArgb(0x19000000), {s / 40, s / 40}, s / 20, s / 40},
                   {Qt::white, {-s / 40, -s / 40}, s / 10, s / 50},
                   {Qt::white, {-s / 250, -s / 250}, 0, 0}};
    return d;
}

QVariant MyThemeProgress_c::shadowColorVariant() const
{
    return shadowColor ? QVariant(*shadowColor) : QVariant::fromValue(nullptr);
}

QVariant MyThemeProgress_c::gradientVariant() const
{
    return gradient ? QVariant(gradient->toVariant()) : QVariant::fromValue(nullptr);
}

// Null can arise in two ways: no builder is set, or the value handed to myDecorationVariant is
// empty. QML sees no difference between them.
QVariant MyThemeProgress_c::decorationOf(double u) const
{
    return decoration ? myDecorationVariant(decoration(u)) : QVariant::fromValue(nullptr);
}

QVariant MyThemeProgress_c::foregroundDecorationOf(double u) const
{
    return foregroundDecoration ? myDecorationVariant(foregroundDecoration(u)) : QVariant::fromValue(nullptr);
}

QVariant MyThemeFavoryListDecoration_c::decorationOf(double u) const
{
    return decoration ? myDecorationVariant(decoration(u)) : QVariant::fromValue(nullptr);
}

QVariant MyThemeFavoryListDecoration_c::foregroundDecorationOf(double u) const
{
    return foregroundDecoration ? myDecorationVariant(foregroundDecoration(u)) : QVariant::fromValue(nullptr);
}

// ---- MyTheme_c

MyTheme_c::MyTheme_c()
    : m_fields(std::make_shared<const MyThemeFields_c>())
{
}

// Takes the record by value and moves it in, so a caller that is done with its copy can avoid a
// second one. The record is const from here on.
MyTheme_c::MyTheme_c(MyThemeFields_c fields)
    : m_fields(std::make_shared<const MyThemeFields_c>(std::move(fields)))
{
}

// An empty patch entry means "keep", so this cannot clear appbarBackgroundColorCross. Colours from
// myThemeLerpColorCount on, gradients, styles and builders carry over unchanged.
MyTheme_c MyTheme_c::copyWith(const MyThemeColorPatch_c &patch) const
{
    MyThemeFields_c fields = *m_fields;
    for (int i = 0; i < myThemeLerpColorCount; ++i)
        if (const std::optional<QColor> &c = patch.colors[size_t(i)])
            fields.setColor(MyThemeColor_e(i), *c);
    return MyTheme_c(std::move(fields));
}

// A missing side counts as the other colour at alpha 0, so the colour fades in or out without a
// shift in hue. From nothing to alpha 200 at t 0.25 gives alpha 50. At t 0 that is a colour with
// alpha 0, not nullopt; nullopt needs both sides missing.
std::optional<QColor> MyTheme_c::lerpColor(const std::optional<QColor> &a, const std::optional<QColor> &b, double t)
{
    if (!a && !b)
        return std::nullopt;
    if (!a)
        return scaleAlpha(*b, t);
    if (!b)
        return scaleAlpha(*a, 1.0 - t);
    return QColor(lerpChannel(a->red(), b->red(), t), lerpChannel(a->green(), b->green(), t),
                  lerpChannel(a->blue(), b->blue(), t), lerpChannel(a->alpha(), b->alpha(), t));
}

MyTheme_c MyTheme_c::lerp(const QVariant &other, double t) const
{
    // The exact type test also turns away values that could merely be converted to a theme. An
    // empty variant ends here too, and the theme comes back unblended.
    if (!other.canConvert<MyTheme_c>() || other.metaType() != QMetaType::fromType<MyTheme_c>())
        return *this;
    const MyTheme_c theirs = other.value<MyTheme_c>();
    // Starting from this theme's record means that whatever the loop does not blend, such as
    // builders and gradients, stays this theme's at every t, even at 1.
    MyThemeFields_c fields = *m_fields;
    for (int i = 0; i < myThemeLerpColorCount; ++i) {
        const auto color = MyThemeColor_e(i);
        const std::optional<QColor> mixed = lerpColor(m_fields->colorOf(color), theirs->colorOf(color), t);
        // The optional colour is assigned directly so that an empty mix is stored as empty. For
        // the others both sides have a value, so `mixed` has one too.
        if (color == MyThemeColor_e::appbarBackgroundColorCross)
            fields.appbarBackgroundColorCross = mixed;
        else
            fields.setColor(color, mixed);
    }
    return MyTheme_c(std::move(fields));
}

// Compares the whole colour enum, not just the range that lerp blends, and then the style values
// listed below. Builders take no part: two themes that differ only in a builder count as equal.
bool MyTheme_c::sameColors(const MyTheme_c &other) const
{
    for (int i = 0; i < myThemeColorCount; ++i)
        if (m_fields->colorOf(MyThemeColor_e(i)) != other->colorOf(MyThemeColor_e(i)))
            return false;
    const MyThemeFields_c &a = *m_fields;
    const MyThemeFields_c &b = other.fields();
    return a.backgroundGradient == b.backgroundGradient && a.toastStyle == b.toastStyle
        && a.listLeadImg.showBorder == b.listLeadImg.showBorder && a.listLeadImg.showShadow == b.listLeadImg.showShadow
        && a.listLeadImg.border == b.listLeadImg.border && a.listLeadImg.boxShadow == b.listLeadImg.boxShadow
        && a.switchDecoration.boolBorderColor == b.switchDecoration.boolBorderColor
        && a.switchDecoration.boolBackgroundColor == b.switchDecoration.boolBackgroundColor
        && a.switchDecoration.boolItemColor == b.switchDecoration.boolItemColor
        && a.switchDecoration.textBackgroundColor == b.switchDecoration.textBackgroundColor
        && a.contentDecoration.btnBackgroundColor == b.contentDecoration.btnBackgroundColor
        && a.contentDecoration.blockBackgroundColor == b.contentDecoration.blockBackgroundColor
        && a.iconDecoration.color == b.iconDecoration.color && a.progressStyle.shadowColor == b.progressStyle.shadowColor
        && a.progressStyle.gradient == b.progressStyle.gradient;
}

QVariant MyTheme_c::backgroundGradientVariant() const
{
    return m_fields->backgroundGradient ? QVariant(m_fields->backgroundGradient->toVariant()) : QVariant::fromValue(nullptr);
}

namespace {

// A builder that returns no shadows gives an empty array, while a missing builder gives null.
// Fully transparent shadows are kept and numbered here, unlike in MyBoxDecoration_c::toVariant.
QVariant shadowsOrNull(const MyShadowBuilder &builder, double size, double u)
{
    return builder ? QVariant(myShadowsVariant(builder(size, u))) : QVariant::fromValue(nullptr);
}

} // namespace

QVariant MyTheme_c::appbarShadow(double barHeight, double u) const { return shadowsOrNull(m_fields->appbarShadow, barHeight, u); }
QVariant MyTheme_c::imageShadowBuilder(double size, double u) const { return shadowsOrNull(m_fields->imageShadowBuilder, size, u); }
QVariant MyTheme_c::iconCircelShadow(double size, double u) const { return shadowsOrNull(m_fields->iconCircelShadow, size, u); }
QVariant MyTheme_c::iconRectShadow(double size, double u) const { return shadowsOrNull(m_fields->iconRectShadow, size, u); }

// QML passes the shape as a bool; it becomes the enum value the builder expects.
QVariant MyTheme_c::btnDecoration(double h, double w, bool circle, bool choice, double u) const
{
    if (!m_fields->btnDecoration)
        return QVariant::fromValue(nullptr);
    return myDecorationVariant(m_fields->btnDecoration(h, w, circle ? MyBoxShape_e::Circle : MyBoxShape_e::Rectangle, choice, u));
}

// A missing builder gives null here; there is no fallback to btnDecoration.
QVariant MyTheme_c::btnSelectDecoration(double h, double w, bool circle, bool choice, double u) const
{
    if (!m_fields->btnSelectDecoration)
        return QVariant::fromValue(nullptr);
    return myDecorationVariant(
        m_fields->btnSelectDecoration(h, w, circle ? MyBoxShape_e::Circle : MyBoxShape_e::Rectangle, choice, u));
}

QVariant MyTheme_c::inputDecoration(double h, double u) const
{
    return m_fields->inputDecoration ? myDecorationVariant(m_fields->inputDecoration(h, u)) : QVariant::fromValue(nullptr);
}

// `selected` goes to the builder, so one builder serves both row states and may give a decoration
// for one and none for the other.
QVariant MyTheme_c::listBoxItemDecoration(bool selected, double rowHeight, double u) const
{
    return m_fields->listBoxItemDecoration ? myDecorationVariant(m_fields->listBoxItemDecoration(selected, rowHeight, u))
                                           : QVariant::fromValue(nullptr);
}

QVariant MyTheme_c::gridBoxItemDecoration(bool selected, double u) const
{
    return m_fields->gridBoxItemDecoration ? myDecorationVariant(m_fields->gridBoxItemDecoration(selected, u))
                                           : QVariant::fromValue(nullptr);
}

// ---- MyThemeData_c

MyTheme_c MyThemeData_c::mytheme() const
{
    // The first entry whose type is exactly MyTheme_c wins, and later ones are ignored. The
    // returned copy shares the record instead of duplicating it.
    for (const QVariant &extension : extensions)
        if (extension.metaType() == QMetaType::fromType<MyTheme_c>())
            return extension.value<MyTheme_c>();
    // A list without the record is treated as a programming error, so callers get an exception
    // rather than a default theme.
    throw std::logic_error("a toolkit theme without its MyTheme_c record");
}

const MyThemeData_c &MyThemeData_c::lightTheme()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference. The default MyTheme_c in the list is what lets mytheme() succeed on it.
    static const MyThemeData_c theme = [] {
        MyThemeData_c t;
        t.extensions = {QVariant::fromValue(MyTheme_c())};
        return t;
    }();
    return theme;
}
