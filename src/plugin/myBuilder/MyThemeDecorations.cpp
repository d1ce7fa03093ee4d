/*
 * Builds the decoration half of a theme record: MyThemeDecorations::builders takes a theme key and
 * fills the shadow, button, input, list, grid, icon, progress and favourites builders of a
 * MyThemeFields_c. Each helper switches on the key, either once to choose a lambda or inside the
 * lambda at every call, and the lambdas capture what they need by value, so they outlive the call
 * that made them. Decorations start in box() and pass by value through small modifiers that add a
 * border, a gradient or a shape. Lengths multiplied by u follow the design unit, those derived
 * from s follow the size of the element, and plain numbers stay fixed.
 */
#include "MyThemeDecorations.h"

#include <algorithm>

namespace {

using Shadows = QList<MyBoxShadow_c>;
using E = MyThemeIndex_e;

// Argument order is colour as 0xAARRGGBB, x and y offset, blur, then spread. The tables below rely
// on it, and swapping the last two would still compile.
MyBoxShadow_c sh(quint32 argb, double dx, double dy, double blur, double spread)
{
    return MyBoxShadow_c{myArgb(argb), QPointF(dx, dy), blur, spread};
}

constexpr quint32 white = 0xFFFFFFFF;

// L1, L2, N1 and N2 use fixed lengths, so themes built on them keep the same shadow at any u; only
// S(u) scales.
Shadows L1() { return {sh(0x19000000, 3, 3, 10, 1.5), sh(white, -2, -2, 8, 1), sh(white, -1, -1, 0, 0)}; }
Shadows L2() { return {sh(0xB2DDE8FC, 3, 2, 10, 3), sh(0xB2FFFFFF, -3, -2, 10, 3)}; }
Shadows N1() { return {sh(0xFF19191E, 3, 3, 10, 1), sh(0xFF3F4451, -3, -3, 8, 1), sh(0xFF4B4B55, -1, -1, 0, 0)}; }
// N1 with the spread of its first, dark shadow raised from 1 to 1.5; the colours, offsets and
// number of shadows stay equal.
Shadows N2()
{
    Shadows s = N1();
    s[0].spreadRadius = 1.5;
    return s;
}
// A single unshifted glow on all sides. With u = 0.5 the blur is 10 and the spread 3.
Shadows S(double u) { return {sh(0xFF3F4451, 0, 0, 20 * u, 6 * u)}; }

// Passing std::nullopt leaves d.color as MyBoxDecoration_c initialises it; callers do this for
// border-only overlays or when they set the colour themselves afterwards.
MyBoxDecoration_c box(std::optional<quint32> fill, Shadows shadows = {}, double radius = 0)
{
    MyBoxDecoration_c d;
    if (fill)
        d.color = myArgb(*fill);
    d.boxShadow = std::move(shadows);
    d.radius = radius;
    return d;
}

// Takes its own copy of the decoration and returns it, so calls can be nested and a shared base is
// not changed.
MyBoxDecoration_c withBorder(MyBoxDecoration_c d, quint32 color, double width)
{
    d.border = MyBorder_c{myArgb(color), width};
    return d;
}

// Only the gradient is replaced: the fill given to box() stays in d.color, so the result carries
// both. The colours run horizontally in the order listed.
MyBoxDecoration_c withGradient(MyBoxDecoration_c d, std::initializer_list<quint32> colors)
{
    QList<QColor> list;
    for (quint32 c : colors)
        list.append(myArgb(c));
    d.gradient = MyGradient_c::horizontal(std::move(list));
    return d;
}

// Sets shape and radius together through buttonRadius, overwriting whatever radius box() gave. It
// has to be the last step for a button.
MyBoxDecoration_c shaped(MyBoxDecoration_c d, E theme, double h, double w, MyBoxShape_e shape)
{
    d.shape = shape;
    d.radius = MyThemeDecorations::buttonRadius(theme, h, w, shape);
    return d;
}

// The unselected form of a list row or grid cell: the same fill and shadows with alpha 0, no
// border and no corner radius.
MyBoxDecoration_c unselected(MyBoxDecoration_c d)
{
    // The red, green and blue channels are kept, so the selected and unselected forms share their
    // fill colour and differ in its alpha.
    if (d.color)
        d.color->setAlpha(0);
    for (MyBoxShadow_c &s : d.boxShadow)
        s.color.setAlpha(0);
    d.border.reset();
    d.radius = 0;
    return d;
}

// ---- appbarShadow

MyShadowBuilder appbarShadow(E theme)
{
    // The bar height is ignored by every branch; only u matters. The lambdas spell out their
    // Shadows return type because a braced list cannot be deduced as one.
    switch (theme) {
    case E::tesseloLight:
    case E::SimplicityLight:
        return [](double, double u) -> Shadows {
            // A tinted shadow to the lower right and a white one mirrored to the upper left. With
            // u = 0.5 the offsets are 3 and 2, the blur 10 and the spread 3.
            return {sh(0xB2DDE8FC, 6 * u, 4 * u, 20 * u, 6 * u), sh(0xB2FFFFFF, -6 * u, -4 * u, 20 * u, 6 * u)};
        };
    case E::GlassLight:
        return [](double, double u) -> Shadows {
            return {sh(0x7FDDE8FC, 6 * u, 4 * u, 20 * u, 6 * u), sh(0x7FFFFFFF, -6 * u, -4 * u, 20 * u, 6 * u)};
        };
    case E::tesseloNight:
        return [](double, double u) -> Shadows {
            // The first shadow keeps its offset of one whatever u is, while the other two scale.
            return {sh(0xFF50505A, -1, -1, 0, 0), sh(0xFF19191E, 6 * u, 6 * u, 20 * u, 6 * u),
                    sh(0xFF3F4451, -6 * u, -6 * u, 17 * u, 8 * u)};
        };
    case E::SimplicityNight:
        return [](double, double u) { return S(u); };
    case E::GlassNight:
        return [](double, double u) -> Shadows {
            return {sh(0x7F0F0F0F, 6 * u, 6 * u, 20 * u, 8 * u), sh(0x7F3F4451, -6 * u, -6 * u, 20 * u, 8 * u)};
        };
    case E::NormalLight:
    case E::NormalNight:
        // The two Normal themes get an empty builder, not one that returns an empty list, so
        // callers must test the builder before calling it.
        return {};
    }
    return {};
}

// ---- imageShadowBuilder

MyShadowBuilder imageShadow(E theme)
{
    // These builders scale with the image size s and ignore u.
    switch (theme) {
    case E::tesseloLight:
        return [](double s, double) -> Shadows {
            // b drives the spread and falls back to 1 when the size is zero or negative. c drives
            // the blur and never drops below 1, so up to a size of 160 the blur stays at its base
            // value while the spread still changes. For s = 320, b is 8 and c is 2: the first
            // shadow gets blur 20 and spread 12.
            const double b = s > 0 ? s / 40 : 1;
            const double c = std::max(b / 4, 1.0);
            return {sh(0x19000000, 3, 3, 10 * c, 1.5 * b), sh(white, -2, -2, 8 * c, b), sh(white, -s / 300, -s / 300, 0, 0)};
        };
    case E::tesseloNight:
        return [](double s, double) -> Shadows {
            const double b = s > 0 ? s / 40 : 1;
            const double c = std::max(b / 4, 1.0);
            // Same scaling as tesseloLight, but the last highlight keeps a fixed offset of -1
            // instead of growing with the size.
            return {sh(0xFF19191E, 3, 3, 10 * c, 1.5 * b), sh(0xFF3F4451, -3, -3, 8 * c, b), sh(0xFF4B4B55, -1, -1, 0, 0)};
        };
    case E::NormalLight:
        // For s = 200 this is a centred halo with blur 20 and spread 10.
        return [](double s, double) -> Shadows { return {sh(0xFFF2F2F9, 0, 0, 0.1 * s, 0.05 * s)}; };
    case E::NormalNight:
        return [](double s, double) -> Shadows { return {sh(0xFF2F363E, 0, 0, s / 15, s / 50)}; };
    case E::SimplicityLight:
        return [](double s, double) -> Shadows {
            // Only the offsets grow with the size here; blur and spread are fixed. For s = 200 the
            // two large shadows move by 10 and the highlight by 1.
            const double d = s / 20;
            return {sh(0x26656D78, d, d, 20, 3), sh(0x7FFFFFFF, -d, -d, 20, 3), sh(white, -s / 200, -s / 200, 0, 0)};
        };
    case E::SimplicityNight:
    case E::GlassNight:
        return [](double s, double) -> Shadows { return {sh(0xFF2F363E, 0, 0, s / 20, s / 50)}; };
    case E::GlassLight:
        return [](double s, double) -> Shadows { return {sh(0xFFF2F2F9, 0, 0, 0.2 * s, 0.1 * s), sh(white, -1, -1, 0, 0)}; };
    }
    return {};
}

// ---- buttons

MyBtnDecorationBuilder btnDecoration(E theme)
{
    // The switch runs on each call because h, w, choice and u are known only then. The result
    // always holds a decoration, although the type allows none.
    return [theme](double h, double w, MyBoxShape_e shape, bool choice, double u) -> std::optional<MyBoxDecoration_c> {
        MyBoxDecoration_c d;
        switch (theme) {
        case E::tesseloLight:
            d = withBorder(withGradient(box(0xFFF7F8FC, {sh(0x19000000, 5 * u, 5 * u, 20 * u, 8 * u),
                                                          sh(white, -5 * u, -5 * u, 20 * u, 8 * u), sh(white, -1, -1, 0, 0)}),
                                        {0xFFF0F7FC, 0xFFF5FCFE}),
                           0xFFF7F8FC, 8 * u);
            break;
        case E::tesseloNight: d = withBorder(box(0xFF2F363E, N1()), 0xFF353B45, 8 * u); break;
        // The one theme where choice matters: white when it is true, a slightly darker fill
        // otherwise.
        case E::NormalLight: d = box(choice ? 0xFFFFFFFF : 0xFFF7F8FC); break;
        case E::NormalNight: d = box(0xFF2F363E); break;
        case E::SimplicityLight: d = box(white, L2()); break;
        case E::SimplicityNight: d = box(0xFF000000, S(u)); break;
        case E::GlassLight: d = box(0x7FFFFFFF); break;
        case E::GlassNight: d = box(0x7F2F363E); break;
        }
        // The boxes above all have radius 0; the real one comes from here, after the switch.
        return shaped(d, theme, h, w, shape);
    };
}

MyBtnDecorationBuilder btnSelectDecoration(E theme)
{
    // The choice argument is unnamed because no theme uses it here. All themes share the fill
    // 66CCFF, and the two glass ones lower its alpha.
    return [theme](double h, double w, MyBoxShape_e shape, bool, double u) -> std::optional<MyBoxDecoration_c> {
        MyBoxDecoration_c d;
        switch (theme) {
        case E::tesseloLight:
            d = box(0xFF66CCFF, {sh(0x19000000, 6 * u, 6 * u, 16 * u, 6 * u), sh(white, -5 * u, -5 * u, 18 * u, 8 * u)});
            break;
        case E::tesseloNight:
            // The first and last shadows are fixed, and only the middle one scales with u.
            d = box(0xFF66CCFF, {sh(0xFF19191E, 3, 3, 10, 1), sh(0xFF656D78, -6 * u, -4 * u, 10 * u, 4 * u),
                                 sh(0xFFBAE2F4, -1, -1, 0, 0)});
            break;
        case E::NormalLight:
        case E::NormalNight: d = box(0xFF66CCFF); break;
        case E::SimplicityLight: d = box(0xFF66CCFF, {sh(0xB266CCFF, 2, 2, 10, 2), sh(0xB2FFFFFF, -2, -2, 10, 2)}); break;
        case E::SimplicityNight: d = box(0xFF66CCFF, {sh(0x7F66CCFF, 0, 0, 20 * u, 8 * u)}); break;
        case E::GlassLight: d = box(0xB266CCFF); break;
        case E::GlassNight: d = box(0x7F66CCFF); break;
        }
        return shaped(d, theme, h, w, shape);
    };
}

// ---- inputs

MyInputDecorationBuilder inputDecoration(E theme)
{
    return [theme](double h, double u) -> std::optional<MyBoxDecoration_c> {
        MyBoxDecoration_c d;
        switch (theme) {
        case E::tesseloLight: d = withBorder(box(0xFFF2F3FA, L1()), 0xFFF4F5FC, 10 * u); break;
        case E::tesseloNight:
            // The fill is left out of box() because the next statement sets it from an opacity
            // fraction instead of a hex alpha.
            d = box(std::nullopt, {sh(0xFF19191E, 6 * u, 6 * u, 20 * u, 4 * u), sh(0xFF3F4451, -8 * u, -8 * u, 17 * u, 8 * u),
                                   sh(0xFF50505A, -1, -1, 0, 0)});
            d.color = myWithOpacity(myArgb(0xFF2F363E), 0.7);
            break;
        case E::NormalLight: d = box(0xFFF7F8FC); break;
        case E::NormalNight: d = box(0xFF2F363E); break;
        case E::SimplicityLight: d = box(white, L2()); break;
        case E::SimplicityNight: d = box(0xFF000000, S(u)); break;
        case E::GlassLight: d = box(std::nullopt); d.color = myWithOpacity(Qt::white, 0.5); break;
        case E::GlassNight: d = box(0x7F2F363E); break;
        }
        // Half the height gives fully rounded ends in every theme: a field 72 high gets radius 36.
        d.radius = h / 2;
        return d;
    };
}

// ---- list rows and grid cells

// The selected row (grid: false) or cell (grid: true) of a theme, before its corner radius.
MyBoxDecoration_c selectedItem(E theme, bool grid, double u)
{
    switch (theme) {
    case E::tesseloLight:
        return withBorder(box(0xFFF2F3FA, {sh(0x19000000, 3, 3, 10, 1.5), grid ? sh(white, -3, -3, 10, 2) : sh(white, -2, -2, 10, 2),
                                           sh(white, -1, -1, 0, 0)}),
                          0xFFF4F5FC, 10 * u);
    case E::tesseloNight:
        if (grid)
            return withBorder(box(0xFF2F363E, {sh(0xFF19191E, 4, 4, 14, 2), sh(0xFF3F4451, -3, -3, 14, 2),
                                               sh(0xFF4B4B55, -1, -1, 0, 0)}),
                              0xFF353B45, 10 * u);
        return withBorder(box(0xFF2F363E, N1()), 0xFF353B45, 10 * u);
    case E::NormalLight: return box(0xFFF7F8FC);
    case E::NormalNight: return box(0xFF2F363E);
    case E::SimplicityLight: return box(white, L2());
    case E::SimplicityNight: return box(0xFF000000, S(u));
    case E::GlassLight: {
        // The fill is set by opacity, so box() gets none.
        MyBoxDecoration_c d = box(std::nullopt);
        d.color = myWithOpacity(Qt::white, 0.5);
        return d;
    }
    case E::GlassNight: return box(0x7F2F363E);
    }
    return {};
}

MyListBoxDecorationBuilder listBoxItemDecoration(E theme)
{
    // The row height is ignored; the corner radius depends on u alone.
    return [theme](bool selected, double, double u) -> std::optional<MyBoxDecoration_c> {
        MyBoxDecoration_c d = selectedItem(theme, false, u);
        if (selected) {
            d.radius = 35 * u;
            return d;
        }
        // The swap must come before unselected(), which clears the alpha of whatever shadows are
        // present; done afterwards, the N2 shadows would show on unselected rows. Compared with
        // the selected row, only the spread of the first shadow differs, 1.5 against 1.
        if (theme == E::tesseloNight)
            d.boxShadow = N2();
        return unselected(d);
    };
}

MyGridBoxDecorationBuilder gridBoxItemDecoration(E theme)
{
    return [theme](bool selected, double u) -> std::optional<MyBoxDecoration_c> {
        MyBoxDecoration_c d = selectedItem(theme, true, u);
        if (selected) {
            // Twice the radius of a list row, which uses 35 * u.
            d.radius = 70 * u;
            return d;
        }
        return unselected(d);
    };
}

// ---- the cover icon of the night themes

MyBoxDecoration_c nightIcon(E theme, double radius, double s)
{
    MyBoxDecoration_c d = box(0xFF2F363E, {}, radius);
    switch (theme) {
    case E::tesseloNight:
        // For s = 300 the offsets are 7.5 and the blur 20, with spread 6 on the dark side and 10
        // on the light side; the highlight moves by 1.
        d.boxShadow = {sh(0xCC19191E, s / 40, s / 40, s / 15, s / 50), sh(0xCC3F4451, -s / 40, -s / 40, s / 15, s / 30),
                       sh(0xFF50505A, -s / 300, -s / 300, 0, 0)};
        break;
    case E::NormalNight: d.boxShadow = {sh(0xFF2F363E, 0, 0, s / 15, s / 50)}; break;
    // Reached by SimplicityNight and GlassNight, since builders() calls this function for night
    // themes only. The blur is a little tighter than in NormalNight: 15 against 20 for s = 300.
    default: d.boxShadow = {sh(0xFF2F363E, 0, 0, s / 20, s / 50)}; break;
    }
    return d;
}

// ---- favourites card

MyThemeFavoryListDecoration_c favoryList(E theme)
{
    MyThemeFavoryListDecoration_c f;
    // Makes a border-only foreground with no fill. The inner lambda copies the colour, so it stays
    // valid after favoryList returns, and its radius of 35 * u matches the cards below so that the
    // border follows their corners.
    const auto overlay = [](quint32 color) {
        return [color](double u) -> std::optional<MyBoxDecoration_c> {
            return withBorder(box(std::nullopt, {}, 35 * u), color, 10 * u);
        };
    };
    switch (theme) {
    case E::tesseloLight:
        f.decoration = [](double u) -> std::optional<MyBoxDecoration_c> {
            return withGradient(box(0xFFF2F2F9, L1(), 35 * u), {0x3366CCFF, 0x66C4F4FE});
        };
        f.foregroundDecoration = overlay(0xFFF7F8FC);
        break;
    case E::tesseloNight:
        f.decoration = [](double u) -> std::optional<MyBoxDecoration_c> {
            return withGradient(box(0xFFF2F2F9, N2(), 35 * u), {0x330C1741, 0x3342397C, 0x19FE8BB7});
        };
        f.foregroundDecoration = overlay(0xFF353B45);
        break;
    case E::NormalLight:
        f.decoration = [](double u) -> std::optional<MyBoxDecoration_c> {
            return withGradient(box(0xFFF7F8FC, {sh(0xFFF7F8FC, 0, 0, 10, 4)}, 35 * u), {0x1966CCFF, 0x4CC4F4FE});
        };
        // No overlay is assigned for this theme, so foregroundDecoration keeps the value the style
        // record starts with.
        break;
    case E::SimplicityLight:
        f.decoration = [](double u) -> std::optional<MyBoxDecoration_c> {
            return withGradient(box(0xFFF7F8FC, {sh(0x26656D78, 2, 2, 20, 3), sh(0x7FFFFFFF, -2, -2, 20, 3), sh(white, -1, -1, 0, 0)},
                                    35 * u),
                                {0x1966CCFF, 0x4CC4F4FE});
        };
        f.foregroundDecoration = overlay(0xFFF7F8FC);
        break;
    case E::GlassLight:
        f.decoration = [](double u) -> std::optional<MyBoxDecoration_c> {
            return withGradient(box(0xFFF7F8FC, {sh(0xFFF2F2F9, 0, 0, 8, 4), sh(white, -1, -1, 0, 0)}, 35 * u),
                                {0x1966CCFF, 0x4CC4F4FE});
        };
        f.foregroundDecoration = overlay(0xFFF6F6FA);
        break;
    case E::NormalNight:
    case E::SimplicityNight:
    // These three share one card and return at once, dropping the f built above; tesseloNight has
    // its own case.
    case E::GlassNight: return MyThemeFavoryListDecoration_c::buildNight();
    }
    return f;
}

std::optional<MyGradient_c> backgroundGradient(E theme)
{
    // Three light themes have a page gradient. NormalLight and all night themes get none, and
    // readers must handle the empty optional.
    switch (theme) {
    case E::tesseloLight:
        return MyGradient_c::topCenterToBottomRight({myArgb(0xFFF0F9FF), myArgb(0xFFF2F2F9), myArgb(0xFFF7F8FC)});
    case E::SimplicityLight:
    case E::GlassLight:
        return MyGradient_c::topCenterToBottomRight({myArgb(0xFFEDFCFF), myArgb(0xFFF7F8FC), myArgb(0xFFFCFDFF)});
    default: return std::nullopt;
    }
}

MyShadowBuilder glassIconShadow()
{
    // Scales with the icon size: for s = 120 the shadow moves by 3 with blur 6 and spread 3, and
    // the highlight moves by 0.4.
    return [](double s, double) -> Shadows {
        return {sh(0x19000000, s / 40, s / 40, s / 20, s / 40), sh(white, -s / 300, -s / 300, 0, 0)};
    };
}

} // namespace

// ---- style records with builders

MyThemeProgress_c MyThemeProgress_c::buildLight()
{
    // Only the two builders are set; the shadow colour and gradient keep the defaults of the style
    // record, whereas buildNight replaces both.
    MyThemeProgress_c p;
    p.decoration = [](double u) -> std::optional<MyBoxDecoration_c> { return box(0xFFEDF0F9, L1(), 35 * u); };
    p.foregroundDecoration = [](double u) -> std::optional<MyBoxDecoration_c> {
        return withBorder(box(std::nullopt, {}, 35 * u), 0xFFF7F8FC, 8 * u);
    };
    return p;
}

MyThemeProgress_c MyThemeProgress_c::buildNight()
{
    MyThemeProgress_c p;
    p.shadowColor = myArgb(0xFF282832);
    // Both ends have the same colour, so the gradient shows as one flat tone.
    p.gradient = MyGradient_c::horizontal({myArgb(0xFF141E18), myArgb(0xFF141E18)});
    p.decoration = [](double u) -> std::optional<MyBoxDecoration_c> {
        return box(0xFF1E2832, {sh(0xFF2F363E, 0, 0, 3, 1)}, 35 * u);
    };
    p.foregroundDecoration = [](double u) -> std::optional<MyBoxDecoration_c> {
        return withBorder(box(std::nullopt, {}, 35 * u), 0xFF353B45, 8 * u);
    };
    return p;
}

MyThemeFavoryListDecoration_c MyThemeFavoryListDecoration_c::buildNight()
{
    MyThemeFavoryListDecoration_c f;
    f.decoration = [](double u) -> std::optional<MyBoxDecoration_c> {
        return withGradient(box(0xFF000000, {sh(0xFF2F363E, 0, 0, 8, 4)}, 35 * u), {0x330C1741, 0x3342397C, 0x33FE8BB7});
    };
    f.foregroundDecoration = [](double u) -> std::optional<MyBoxDecoration_c> {
        return withBorder(box(std::nullopt, {}, 35 * u), 0xFF2F363E, 10 * u);
    };
    return f;
}

double MyThemeDecorations::buttonRadius(MyThemeIndex_e theme, double h, double w, MyBoxShape_e shape)
{
    // A circle needs no corner radius, so h and w are not looked at.
    if (shape == MyBoxShape_e::Circle)
        return 0;
    const bool glass = theme == E::GlassLight || theme == E::GlassNight;
    // Glass buttons that are not square get fully rounded ends, everything else a quarter of the
    // height. For h = 80 and w = 200, glass gives 40 and the other themes 20; an 80 by 80 glass
    // button also gets 20. The comparison is exact, so a nearly square glass button counts as not
    // square.
    return glass && h != w ? h / 2 : h / 4;
}

// Fills builders, the progress and favourites styles and the background gradient. Colours, toast
// style and the list image, switch and content styles are left at the defaults of MyThemeFields_c.
MyThemeFields_c MyThemeDecorations::builders(MyThemeIndex_e theme)
{
    MyThemeFields_c f;
    f.appbarShadow = appbarShadow(theme);
    f.imageShadowBuilder = imageShadow(theme);
    // The other themes leave both icon shadow builders at their default.
    if (theme == E::GlassLight) {
        f.iconCircelShadow = glassIconShadow();
        f.iconRectShadow = glassIconShadow();
    }
    if (MyThemeIndex_c::isNight(theme)) {
        // The lambda keeps its own copy of the key, as it runs long after this function has
        // returned. The radius is half the size, which makes the square a circle; the design unit
        // is ignored.
        f.iconDecoration.circleDecoration = [theme](double s, double) { return nightIcon(theme, s / 2, s); };
        f.iconDecoration.rectDecoration = [theme](double r, double s, double) { return nightIcon(theme, r, s); };
    }
    if (theme == E::tesseloNight) {
        // The whole style is assigned first and its decoration replaced next. In the other order
        // the assignment would overwrite the N2 version; the night border, gradient and shadow
        // colour are kept.
        f.progressStyle = MyThemeProgress_c::buildNight();
        f.progressStyle.decoration = [](double u) -> std::optional<MyBoxDecoration_c> { return box(0xFF2F363E, N2(), 35 * u); };
    } else {
        f.progressStyle = MyThemeIndex_c::isNight(theme) ? MyThemeProgress_c::buildNight() : MyThemeProgress_c::buildLight();
    }
    f.favoryListStyle = favoryList(theme);
    f.backgroundGradient = backgroundGradient(theme);
    f.btnDecoration = btnDecoration(theme);
    f.btnSelectDecoration = btnSelectDecoration(theme);
    f.inputDecoration = inputDecoration(theme);
    f.listBoxItemDecoration = listBoxItemDecoration(theme);
    f.gridBoxItemDecoration = gridBoxItemDecoration(theme);
    return f;
}
