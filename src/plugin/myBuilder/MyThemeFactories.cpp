/*
 * Builds the complete toolkit theme for each MyThemeIndex_e value. The named factories and build()
 * all end in factory(), which starts from the toolkit's light theme, replaces the settings that
 * toolkitOf() lists and attaches the record as an extension. record() starts from the decoration
 * builders of MyThemeDecorations and writes colours and style records over them, so that call has
 * to come first. Colours stay plain 0xAARRGGBB numbers in the tables and become colour values
 * through myArgb() only when they are stored.
 */
#include "MyThemeDecorations.h"

// The eight built-in themes: the initial toolkit theme with a few toolkit settings replaced and a
// new record (colours and style records here, builders in MyThemeDecorations.cpp).

namespace {

using E = MyThemeIndex_e;
constexpr quint32 white = 0xFFFFFFFF;
constexpr quint32 black = 0xFF000000;
constexpr quint32 transparent = 0x00000000;

// Both show flags keep their default of true. Because boxShadow is set here, the image uses this
// list instead of falling back to the theme's image shadows.
MyThemeListLeadImg_c listLeadImgA()
{
    MyThemeListLeadImg_c s;
    s.border = MyBorder_c{myArgb(0xFFF6F6FA), 7};
    s.boxShadow = QList<MyBoxShadow_c>{MyBoxShadow_c{Qt::white, QPointF(-1, -1), 0, 0}};
    return s;
}

// Built on the first call and then shared, hence the const reference; record() copies it into its
// own field.
const MyThemeListLeadImg_c &listLeadImgB()
{
    static const MyThemeListLeadImg_c s = [] {
        MyThemeListLeadImg_c b;
        b.showBorder = false;
        b.showShadow = false;
        return b;
    }();
    return s;
}

// The first three colours go to the bool fields and the last to the text field. The width is
// stored as a function because u is known only when the view asks: u = 0.5 gives 5.
MyThemeSwitchDecoration_c switchStyle(quint32 border, quint32 background, quint32 item, quint32 text)
{
    MyThemeSwitchDecoration_c s;
    s.boolBorderColor = myArgb(border);
    s.boolBackgroundColor = myArgb(background);
    s.boolItemColor = myArgb(item);
    s.textBackgroundColor = myArgb(text);
    s.borderWidth = [](double u) { return 10 * u; };   // the themes' border width of 10 units
    return s;
}

// One column of the colour table: the record's colours of a theme.
struct Colors {
    // colorsOf() fills these members by position. They share one type, so reordering them without
    // reordering both initialiser lists would still compile and silently swap colours.
    quint32 appbarBackground, appbarBackgroundCross, background, backgroundCross, border, btnContent, btnDisableContent,
        dialogBackground, dialogBarrier, disable, drawerBackground, iconWave, imageBorder, shadowDark, shadowLight,
        shimmerBase, shimmerHighlight, textCross, textMain, textTitle;
};

// Colours "at opacity p".
constexpr quint32 op(quint32 argb, double p) { return (quint32(p * 255.0 + 0.5) << 24) | (argb & 0xFFFFFF); }

Colors colorsOf(E theme)
{
    // Light members share most colours, night members theirs.
    const Colors light{white, 0xFFF7F8FC, 0xFFF2F2F9, white, white, 0xFF656D78, 0xFFEBC2CE,
                       0xFFF2F2F9, 0xB2656D78, 0xFFA3B4CE, 0xFFF2F2F9, 0xB2FFFFFF, 0xFFF7F8FC, 0x19000000, white,
                       0x80000000, 0x33000000, 0xFFA3B4CE, 0xFF323232, 0xFF656D78};
    const Colors night{black, 0xFF1E272F, black, 0xFF141E18, 0xFF656D78, 0xFFDDE8FC, 0xFFEBC2CE,
                       black, op(0xFF656D78, 0.5), 0xFFEBC2CE, black, op(0xFFBAE2F4, 0.2), 0xFF2F363E, 0xFF0F0F0F, 0xFF3F4451,
                       0xFFBAE2F4, 0xFFA3B4CE, 0xFF656D78, 0xFFDDE8FC, 0xFFDDE8FC};
    // Starts as a copy of the shared light or night column, and the cases overwrite just the
    // fields that differ. Themes whose case is a bare break use the column unchanged.
    Colors c = MyThemeIndex_c::isNight(theme) ? night : light;
    switch (theme) {
    case E::tesseloLight: break;
    case E::tesseloNight:
        // op() discards the colour's own alpha and rounds the new one: 0.6 * 255 + 0.5 = 153.5,
        // cut to 153 = 0x99, so this becomes 0x992F363E.
        c.appbarBackground = op(0xFF2F363E, 0.6);
        c.appbarBackgroundCross = 0xFF2F363E;
        c.background = c.dialogBackground = c.drawerBackground = 0xFF2F363E;
        c.backgroundCross = black;
        c.border = c.imageBorder = 0xFF353B45;
        c.btnDisableContent = black;
        c.dialogBarrier = op(black, 0.7);
        c.disable = black;
        c.shadowDark = 0xFF252E29;
        c.shadowLight = 0xFF4E5666;
        break;
    case E::NormalLight:
        c.appbarBackground = 0xFFF7F8FC;
        c.appbarBackgroundCross = white;
        c.background = c.dialogBackground = c.drawerBackground = white;
        c.backgroundCross = c.border = 0xFFF7F8FC;
        c.dialogBarrier = op(black, 0.7);
        break;
    case E::NormalNight: break;
    case E::SimplicityLight:
        c.background = c.dialogBackground = c.drawerBackground = 0xFFF7F8FC;
        c.border = 0xFFFAFAFA;
        c.dialogBarrier = op(black, 0.7);
        c.imageBorder = 0xFFF6F6FA;
        break;
    case E::SimplicityNight: break;
    case E::GlassLight:
        // Alpha 0x7F is 127 of 255, so about half of what lies behind the bar shows through.
        c.appbarBackground = 0x7FFFFFFF;
        c.border = 0xFFFAFAFA;
        c.dialogBarrier = op(black, 0.7);
        c.imageBorder = 0xFFF6F6FA;
        break;
    case E::GlassNight:
        c.appbarBackground = op(black, 0.1);
        c.appbarBackgroundCross = 0x7F1E272F;
        c.dialogBarrier = 0x7F656D78;
        break;
    }
    return c;
}

// Touches only colours and style records, so the decoration builders already in f survive. A
// colour added to the record has to be assigned here as well, since builders() leaves colours at
// their defaults.
MyTheme_c record(E theme)
{
    MyThemeFields_c f = MyThemeDecorations::builders(theme);
    const Colors c = colorsOf(theme);
    f.appbarBackgroundColor = myArgb(c.appbarBackground);
    f.appbarBackgroundColorCross = myArgb(c.appbarBackgroundCross);
    f.backgroundColor = myArgb(c.background);
    f.backgroundColorCross = myArgb(c.backgroundCross);
    f.borderColor = myArgb(c.border);
    f.btnContentColor = f.btnSimpleContentColor = myArgb(c.btnContent);
    // White in all themes, which is why Colors has no member for it.
    f.btnSelectContentColor = Qt::white;
    f.btnDisableContentColor = myArgb(c.btnDisableContent);
    f.dialogBackgroundColor = myArgb(c.dialogBackground);
    f.dialogBarrierColor = myArgb(c.dialogBarrier);
    f.disableColor = myArgb(c.disable);
    f.drawerBackgroundColor = myArgb(c.drawerBackground);
    f.iconWaveColor = myArgb(c.iconWave);
    f.imageBorderColor = myArgb(c.imageBorder);
    f.shadowDarkColor = myArgb(c.shadowDark);
    f.shadowLightColor = myArgb(c.shadowLight);
    f.shimmerBaseColor = myArgb(c.shimmerBase);
    f.shimmerHighlightColor = myArgb(c.shimmerHighlight);
    f.textCrossColor = myArgb(c.textCross);
    f.textMainColor = myArgb(c.textMain);
    f.textTitleColor = myArgb(c.textTitle);
    f.toastStyle = MyThemeIndex_c::isNight(theme) ? MyToastStyle_e::Dark : MyToastStyle_e::Light;

    const bool night = MyThemeIndex_c::isNight(theme);
    // NormalLight is left out and takes listLeadImgB() like the night themes, so this test can't
    // be replaced by !night.
    const bool aStyle = theme == E::tesseloLight || theme == E::SimplicityLight || theme == E::GlassLight;
    f.listLeadImg = aStyle ? listLeadImgA() : listLeadImgB();
    switch (theme) {
    case E::tesseloLight: f.switchDecoration = switchStyle(white, white, 0xFFF2F2F9, white); break;
    case E::tesseloNight: f.switchDecoration = switchStyle(0xFF141E18, 0xFF141E18, 0xFF2F363E, 0xFF141E18); break;
    case E::NormalLight: f.switchDecoration = switchStyle(0xFFF2F2F9, 0xFFF2F2F9, white, white); break;
    case E::SimplicityLight: f.switchDecoration = switchStyle(0xFFF2F2F9, 0xFFF2F2F9, white, 0xFFF5F7FC); break;
    // Both Glass themes give the border zero alpha and the background alpha 0xB2 (178 of 255,
    // about 70 %). The border keeps its width of 10 units and is merely invisible.
    case E::GlassLight: f.switchDecoration = switchStyle(transparent, 0xB2F2F2F9, white, 0xFFF5F7FC); break;
    case E::GlassNight: f.switchDecoration = switchStyle(transparent, 0xB22F363E, black, 0xFF2F363E); break;
    case E::NormalNight:
    case E::SimplicityNight: f.switchDecoration = switchStyle(0xFF2F363E, 0xFF2F363E, black, 0xFF2F363E); break;
    }
    // These two starting values equal the defaults of MyThemeContentDecoration_c; a case changes
    // only what its theme needs.
    quint32 btnBackground = 0xFFF7FAFD;
    quint32 blockBackground = 0xFFF6F8FC;
    switch (theme) {
    case E::tesseloLight: break;
    case E::tesseloNight: btnBackground = black; blockBackground = 0xFF2A3138; break;
    case E::NormalLight: blockBackground = 0xFFFAFAFA; break;
    case E::NormalNight: blockBackground = 0xFF181B1F; break;
    case E::SimplicityLight:
    case E::GlassLight: blockBackground = 0xFFFDFEFF; break;
    case E::SimplicityNight: btnBackground = 0xFF2F363E; blockBackground = 0xFF181B1F; break;
    case E::GlassNight: btnBackground = 0xFF2F363E; blockBackground = 0xB2181B1F; break;
    }
    f.contentDecoration.btnBackgroundColor = myArgb(btnBackground);
    f.contentDecoration.blockBackgroundColor = myArgb(blockBackground);
    // Light themes keep the colour that came with f. Only the colour member is assigned, because
    // replacing the whole iconDecoration would drop its circle and rectangle builders.
    if (night)
        f.iconDecoration.color = myArgb(theme == E::tesseloNight ? 0xFF353B45 : 0xFF2F363E);
    return MyTheme_c(std::move(f));
}

// The toolkit settings of a factory's row.
struct Toolkit {
    bool dark;
    // An empty entry means that the toolkit's light theme keeps its own setting. The rows of
    // toolkitOf() fill these by position, so a new member needs a place in each row.
    std::optional<quint32> card, primary, scaffold, appBar, navigationBar, selection, bottomBar, shadow;
};

Toolkit toolkitOf(E theme)
{
    switch (theme) {
    // With no entries, this theme is the toolkit's light theme plus the record.
    case E::tesseloLight: return {false, {}, {}, {}, {}, {}, {}, {}, {}};
    case E::tesseloNight:
        return {true, black, 0xFF66CCFF, 0xFF2F363E, 0xFF2F363E, 0xFF2F363E, 0xFF141E18, 0xFF2F363E, 0xFFA3B4CE};
    case E::NormalLight: return {false, {}, 0xFF66CCFF, white, 0xFFF7F8FC, white, {}, white, {}};
    case E::NormalNight: return {true, black, 0xFF66CCFF, black, black, black, black, black, 0xFFA3B4CE};
    case E::SimplicityLight: return {false, {}, 0xFF66CCFF, 0xFFF2F2F9, 0xFFF7F8FC, 0xFFF7F8FC, {}, 0xFFF7F8FC, {}};
    case E::SimplicityNight: return {true, black, 0xFF66CCFF, black, black, black, 0xFF2F363E, black, 0xFFA3B4CE};
    case E::GlassLight: return {false, {}, 0xFF66CCFF, 0xFFF2F2F9, 0xFFF2F2F9, 0xFFF2F2F9, {}, 0xFFF2F2F9, {}};
    case E::GlassNight: return {true, black, 0xFF66CCFF, black, black, black, black, black, 0xFFA3B4CE};
    }
    // Reached only by a value outside the enumeration; gives a light row with no replacements.
    return {};
}

MyThemeData_c factory(E theme)
{
    // Dark themes start from the light theme too, so whatever a dark row leaves out keeps its
    // light value.
    MyThemeData_c t = MyThemeData_c::lightTheme();
    const Toolkit k = toolkitOf(theme);
    t.brightness = k.dark ? MyThemeData_c::Brightness::Dark : MyThemeData_c::Brightness::Light;
    if (k.card)
        t.cardColor = myArgb(*k.card);
    if (k.primary)
        t.primaryColor = myArgb(*k.primary);
    if (k.scaffold)
        t.scaffoldBackgroundColor = myArgb(*k.scaffold);
    if (k.appBar) {
        MyThemeData_c::AppBar bar;
        bar.backgroundColor = myArgb(*k.appBar);
        // The pairing is crossed: a dark theme takes the Light overlay and a light theme the Dark
        // one.
        bar.overlayStyle = k.dark ? MyThemeData_c::OverlayStyle::Light : MyThemeData_c::OverlayStyle::Dark;
        // The fallback to the bar's own colour matters only for a row that sets appBar without
        // navigationBar; navigationBar without appBar has no effect.
        bar.systemNavigationBarColor = myArgb(k.navigationBar.value_or(*k.appBar));
        t.appBar = bar;
    }
    // Only the night rows set this. The row supplies the middle colour, while the outer two are
    // the same for all themes.
    if (k.selection)
        t.textSelection = MyThemeData_c::TextSelection{myArgb(0xFF66CCFF), myArgb(*k.selection), myArgb(0xFF66CCFF)};
    if (k.bottomBar)
        t.bottomNavigationBar = MyThemeData_c::BottomNavigationBar{myArgb(*k.bottomBar), myArgb(0xFF66CCFF), myArgb(0xFFA3B4CE)};
    if (k.shadow)
        t.shadowColor = myArgb(*k.shadow);
    // Assigns the whole list, so the record is the theme's sole extension and anything the light
    // theme carried there is replaced.
    t.extensions = {QVariant::fromValue(record(theme))};
    return t;
}

} // namespace

MyThemeData_c MyTheme_c::tesseloLight() { return factory(E::tesseloLight); }
MyThemeData_c MyTheme_c::tesseloNight() { return factory(E::tesseloNight); }
MyThemeData_c MyTheme_c::normalLight() { return factory(E::NormalLight); }
MyThemeData_c MyTheme_c::normalNight() { return factory(E::NormalNight); }
MyThemeData_c MyTheme_c::simplicityLight() { return factory(E::SimplicityLight); }
MyThemeData_c MyTheme_c::simplicityNight() { return factory(E::SimplicityNight); }
MyThemeData_c MyTheme_c::glassLight() { return factory(E::GlassLight); }
MyThemeData_c MyTheme_c::glassNight() { return factory(E::GlassNight); }

// The switch has no default label, so a compiler with switch warnings on can point out an
// enumerator that was added without a case.
MyThemeData_c MyTheme_c::build(MyThemeIndex_e index)
{
    switch (index) {
    case E::tesseloLight: return tesseloLight();
    case E::tesseloNight: return tesseloNight();
    case E::NormalLight: return normalLight();
    case E::NormalNight: return normalNight();
    case E::SimplicityLight: return simplicityLight();
    case E::SimplicityNight: return simplicityNight();
    case E::GlassLight: return glassLight();
    case E::GlassNight: return glassNight();
    }
    // A number outside the enumeration, cast to the index type, ends here and gets the
    // tesseloLight theme.
    return tesseloLight();
}
