import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The root view: a frameless window with the program's own title bar (MyWindowBase) around the
// application frame once the once-only initialisation is done. The window is shown only then
// (MyApp), so its first frame already holds the application frame.
// A rebuild request is only a notification: the views follow the stores through their bindings,
// so pages, scroll positions and edits survive a theme change.
ApplicationWindow {
    id: root
    title: "Tesselo"
    width: 960
    height: 540
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "transparent"
    palette.window: ThemeStore.mytheme.backgroundColor
    palette.windowText: ThemeStore.mytheme.textMainColor
    palette.text: ThemeStore.mytheme.textMainColor
    palette.base: ThemeStore.mytheme.dialogBackgroundColor
    palette.button: ThemeStore.mytheme.backgroundColorCross
    palette.buttonText: ThemeStore.mytheme.btnContentColor
    palette.highlight: ThemeStore.mytheme.primaryColor
    palette.placeholderText: ThemeStore.mytheme.textCrossColor
    font.family: "Noto Sans CJK SC"

    MyWindowBase {
        anchors.fill: parent

        Loader {
            id: frameLoader
            anchors.fill: parent
            active: MyApp.hasInitDone && root.unitsSet
            sourceComponent: AppFrame {}
        }
    }

    // The screen mask: a layer of the mask's colour at its opacity over the whole window while its
    // record is on. It takes no input: taps and keys reach the views below.
    Rectangle {
        objectName: "screenMask"
        anchors.fill: parent
        z: 1000
        enabled: false
        visible: PluginsStore.screenMaskEnable && PluginsStore.screenMaskShownOpacity > 0
        color: PluginsStore.screenMaskColor
        opacity: PluginsStore.screenMaskShownOpacity
    }

    // The design units start at this window's size and the theme's scale before the application
    // frame is built, so it is built at the sizes it shows rather than at the design size and
    // then again.
    property bool unitsSet: false
    Component.onCompleted: {
        MyScreen.windowWidth = width
        MyScreen.windowHeight = height
        MyScreen.scale = ThemeStore.windowScan > 0 ? ThemeStore.windowScan : 1
        unitsSet = true
        MyApp.initMaterialApp()
    }
}
