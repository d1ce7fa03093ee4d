pragma Singleton
import QtQuick
import Tesselo.Stores

// What the kit's views read of the theme and the settings, in one place:
//   theme            — the active theme record (ThemeStore.mytheme)
//   custom           — the custom colour set of the active side, or null (follows the store)
//   isNight          — a night theme is active
//   dimColor         — the night dimming colour laid over pictures, or null
//   nightImageDimming— the night-dimming setting (MySvgImage's default)
//   hasBackgroundImg — the active side has a page background picture (blocks go 0.7 opaque)
//   listIconColored  — settings rows colour their icons by position (follows the theme store)
//   animatedLevel    — the user's animation level (MyKit.Undefined … MyKit.Height)
// Pulls in no C++ module of its own: every file importing Tesselo.Components loads it.
// Functions:
//   u(n)             — n design units in logical pixels (also font sizes in sp)
//   animate(level)   — the user's level reaches `level` (MyAnimatedLevel_c.compareTo ≥ 0)
//   customColor(name)— the custom set's colour of that name, or null
//   colorOr(name, fallback) — customColor(name) when set, else fallback
//   localImagePicker — set by the page kit: function(ratio) giving a promise-like of a picture
//                      reference's text (MyImage's change bar calls it)
QtObject {
    id: kit

    readonly property var theme: ThemeStore.mytheme
    property var custom: ThemeStore.customTheme || null
    readonly property bool isNight: ThemeStore.isNight
    readonly property var dimColor: ThemeStore.imageForegroundColor || null
    readonly property bool nightImageDimming: ThemeStore.enableNightImageForegroundColor
    readonly property bool hasBackgroundImg: ThemeStore.backgroundImg !== ""
    property bool listIconColored: ThemeStore.enableListLeadSvgColorFun
    readonly property int animatedLevel: SettingStore.useAnimatedLevel

    property var localImagePicker: null

    function u(n) { return MyScreen.u(n) }
    // SettingStore.isUseAnimated: MyAnimatedLevel_c.compareTo(user's level, level) >= 0; reading
    // animatedLevel makes a binding follow the user's choice.
    function animate(level) { return kit.animatedLevel !== undefined && SettingStore.isUseAnimated(level) }

    function customColor(name) {
        const c = kit.custom ? kit.custom[name] : undefined
        return c === undefined || c === null || c === "" ? null : c
    }
    function colorOr(name, fallback) {
        const c = customColor(name)
        return c === null ? fallback : c
    }
}
