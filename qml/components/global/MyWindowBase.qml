import QtQuick
import QtQuick.Window
import Tesselo.Stores

// The outer frame of the window. The decoration fills it all: the background colour, over it
// the background image and the gradient when they are to be shown. Over that, the title bar
// above the content, or in immersion mode the content alone with a 50-unit top margin.
// Also the window's edge resizing, the ask-on-close dialog and the pin's snack bar.
Item {
    id: base
    default property alias content: body.data
    property color backgroundColor: ThemeStore.backgroundColor
    property url backgroundImage
    property bool showBackgroundImage: false
    property bool showBackgroundGradient: false
    property Gradient gradient: null
    readonly property bool immersion: SettingStore.immersionModel

    // One design unit in logical pixels. The frame fills the window from its first frame on, so
    // it keeps the design units current (the application frame inside it does the same).
    readonly property real unit: MyScreen.factor
    readonly property bool shown: Window.window !== null
    Binding { target: MyScreen; property: "windowWidth"; value: base.width; when: base.shown }
    Binding { target: MyScreen; property: "windowHeight"; value: base.height; when: base.shown }
    Binding { target: MyScreen; property: "scale"; value: ThemeStore.windowScan > 0 ? ThemeStore.windowScan : 1; when: base.shown }

    Rectangle {
        anchors.fill: parent
        color: base.backgroundColor
    }
    Image {
        anchors.fill: parent
        visible: base.showBackgroundImage && base.backgroundImage.toString() !== ""
        source: visible ? base.backgroundImage : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    Rectangle {
        anchors.fill: parent
        visible: base.showBackgroundGradient && base.gradient !== null
        gradient: base.gradient
    }

    MyDeskTopWindowsHeader {
        id: header
        objectName: "titleBar"
        visible: !base.immersion
        unit: base.unit
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? implicitHeight : 0
    }

    Item {
        id: body
        anchors {
            left: parent.left; right: parent.right; bottom: parent.bottom
            top: base.immersion ? parent.top : header.bottom
            topMargin: base.immersion ? 50 * base.unit : 0
        }
    }

    MyWindowResizeEdges {
        anchors.fill: parent
    }

    MyExitAppDialog {
        id: exitDialog
        objectName: "exitAppDialog"
        unit: base.unit
    }

    Rectangle {
        id: snackBar
        objectName: "pinSnackBar"
        property string title
        visible: false
        z: 10
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 20 * base.unit }
        width: Math.min(parent.width - 40, Math.max(snackText.implicitWidth + 48, 260))
        height: snackText.implicitHeight + 24
        radius: 8
        color: Qt.rgba(0.15, 0.15, 0.15, 0.9)
        Text {
            id: snackText
            anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
            text: snackBar.title
            color: "white"
            font.bold: true
        }
        Timer {
            id: snackTimer
            interval: 1500
            onTriggered: snackBar.visible = false
        }
        function show(title) {
            snackBar.title = title
            snackBar.visible = true
            snackTimer.restart()
        }
    }

    Connections {
        target: GlobalStore
        function onExitAskRequested() { exitDialog.open() }
        function onAlwaysTopToggled(onTop) {
            if (onTop)
                snackBar.show("窗口已置顶")
        }
    }
}
