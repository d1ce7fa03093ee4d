import QtQuick
import QtQuick.Window
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The outer frame of the window. The decoration fills it all: the background colour, over it
// the background image and the gradient when they are to be shown. Over that, the title bar
// above the content, or in immersion mode the content alone with a 50-unit top margin.
// Also the window's edge resizing, the ask-on-close question and the pin's snack bar (both shown
// through MyPopup by the application frame's layers).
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

    // The window's back action, Esc or the mouse's back button: the top popup or page closes
    // unless it intercepts (MyRoute.backAction).
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: MyRoute.backAction()
    }
    Shortcut {
        sequences: [StandardKey.Cancel]
        context: Qt.WindowShortcut
        onActivated: MyRoute.backAction()
    }

    // The close button's question (a MyPopup alert): "退出应用" quits, "后台播放" hides the window
    // and plays on (offered only while the desktop has a tray to bring it back); with
    // "记住我的选择" on, the answer becomes the close button's behaviour. A tap outside or Esc
    // only closes it.
    QtObject {
        id: exitAsk
        objectName: "exitAsk"
        property bool remember: false
    }
    Component {
        id: exitAskContent
        MyExitAskContent { ask: exitAsk }
    }
    function askExit() {
        exitAsk.remember = false
        MyPopup.showGetAlert("退出应用", {
            content: exitAskContent,
            textCancel: "退出应用",
            textConfirm: "后台播放",
            showConfirm: GlobalStore.canPlayInBackground(),
            onCancel: dlg => { const keep = exitAsk.remember; dlg.close(); GlobalStore.answerExitAsk(true, keep) },
            onConfirm: dlg => { const keep = exitAsk.remember; dlg.close(); GlobalStore.answerExitAsk(false, keep) }
        })
    }

    Connections {
        target: GlobalStore
        function onExitAskRequested() { base.askExit() }
        function onAlwaysTopToggled(onTop) {
            if (onTop)
                MyPopup.showSnackBar("窗口已置顶", "", { duration: 1500 })
        }
    }
}
