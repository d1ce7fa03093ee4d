import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Components

// The toast and loading overlay of MyPopup: a toast at the top of the window, a success toast or a
// loading indicator in the centre; one at a time, no mask over the page. A tap anywhere closes a
// loading indicator shown with dismissOnTap. The toast keeps 150 units from the top, and stays
// 30 units below what the window shows above it (`topClear`: the snack bar's bottom edge).
Item {
    id: layer
    property real topClear: 0

    readonly property bool dark: MyPopup.style !== MyPopup.Light
    // The boxes stand out from every theme's page: the light style is near white on a white page
    // as much as on a grey one, the dark style a dark grey that is neither the black of the night
    // themes nor their grey, and a thin edge of the opposite brightness outlines either.
    readonly property color boxColor: dark ? Qt.rgba(0.11, 0.12, 0.14, 0.95) : Qt.rgba(1, 1, 1, 0.95)
    readonly property color edgeColor: dark ? Qt.rgba(1, 1, 1, 0.22) : Qt.rgba(0, 0, 0, 0.14)
    readonly property color textColor: MyPopup.textColor !== "" ? MyPopup.textColor
                                                                 : (dark ? "white" : "black")
    readonly property real fontSize: MyScreen.u(45)

    MouseArea {
        objectName: "dismissArea"
        anchors.fill: parent
        enabled: MyPopup.kind === MyPopup.Loading && MyPopup.dismissOnTap
        visible: enabled
        onClicked: MyPopup.tapped()
    }

    // One box of the overlay: slides and fades in while MyPopup shows its kind, out otherwise. It
    // keeps its last text while it fades out.
    component Box: Rectangle {
        id: box
        property int kind
        property string text
        readonly property bool shown: MyPopup.kind === kind
        property real slide: MyScreen.u(40)
        default property alias content: row.data

        width: row.implicitWidth + MyScreen.u(80)
        height: row.implicitHeight + MyScreen.u(60)
        radius: MyScreen.u(50)
        border.width: 1
        opacity: shown ? 1 : 0
        visible: opacity > 0
        transform: Translate { y: box.shown ? 0 : -box.slide; Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } } }
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: MyScreen.u(30)
        }

        function follow() {
            if (MyPopup.kind === kind)
                text = MyPopup.text
        }
        Connections {
            target: MyPopup
            function onChanged() { box.follow() }
        }
        Component.onCompleted: follow()
    }

    Box {
        id: toastBox
        objectName: "toast"
        color: layer.boxColor
        border.color: layer.edgeColor
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(MyScreen.u(150), layer.topClear > 0 ? layer.topClear + MyScreen.u(30) : 0)
        kind: MyPopup.Toast
        Label {
            objectName: "toastText"
            width: Math.min(implicitWidth, layer.width * 0.8)
            text: toastBox.text
            color: layer.textColor
            font.pixelSize: layer.fontSize
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Box {
        id: successBox
        objectName: "success"
        color: layer.boxColor
        border.color: layer.edgeColor
        anchors.centerIn: parent
        kind: MyPopup.Success
        Label {
            text: "✓"
            color: layer.textColor
            font.pixelSize: layer.fontSize * 1.4
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            objectName: "successText"
            width: Math.min(implicitWidth, layer.width * 0.7)
            text: successBox.text
            color: layer.textColor
            font.pixelSize: layer.fontSize
            wrapMode: Text.Wrap
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Box {
        id: loadingBox
        objectName: "loading"
        color: layer.boxColor
        border.color: layer.edgeColor
        anchors.centerIn: parent
        kind: MyPopup.Loading
        // The square-to-circle indicator; it runs only while shown.
        Rectangle {
            id: spinner
            width: layer.fontSize * 1.2
            height: width
            anchors.verticalCenter: parent.verticalCenter
            color: layer.textColor
            SequentialAnimation on radius {
                running: loadingBox.shown
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: spinner.width / 2; duration: 600; easing.type: Easing.InOutQuad }
                NumberAnimation { from: spinner.width / 2; to: 0; duration: 600; easing.type: Easing.InOutQuad }
            }
            RotationAnimation on rotation {
                running: loadingBox.shown
                loops: Animation.Infinite
                from: 0; to: 360; duration: 1200
            }
        }
        Label {
            objectName: "loadingText"
            width: Math.min(implicitWidth, layer.width * 0.7)
            text: loadingBox.text
            color: layer.textColor
            font.pixelSize: layer.fontSize
            wrapMode: Text.Wrap
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
        }
    }
}
