import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// A square icon button of the list kit: a tinted svg icon (`svgName`) or a coloured picture
// (`svgImg`), with the theme's button decoration when `shadow` or `selected`, a busy state that
// spins, and no tap while disabled. A tap emits tapped().
Item {
    id: btn

    property string svgName
    property string svgImg
    property bool shadow: false
    property bool selected: false
    property bool busy: false
    property bool hasTap: true
    property real size: MyScreen.u(100)
    property real iconRatio: 0.56
    property color tint: selected ? ThemeStore.mytheme.btnSelectContentColor : ThemeStore.mytheme.btnContentColor
    property alias iconRotation: icon.rotation
    signal tapped()

    implicitWidth: size
    implicitHeight: size
    opacity: hasTap ? 1 : 0.45

    MyBoxDecoration {
        anchors.fill: parent
        decoration: btn.shadow || btn.selected
                    ? (btn.selected ? ThemeStore.mytheme.btnSelectDecoration(btn.height, btn.width, false, false, MyScreen.factor)
                                    : ThemeStore.mytheme.btnDecoration(btn.height, btn.width, false, false, MyScreen.factor))
                    : null
    }

    Image {
        id: icon
        anchors.centerIn: parent
        visible: !btn.busy
        width: btn.size * btn.iconRatio
        height: width
        sourceSize: Qt.size(width, height)
        source: btn.svgImg !== "" ? MyImageKit.svgImageUrl(btn.svgImg)
                                  : (btn.svgName !== "" ? MyImageKit.svgUrl(btn.svgName, btn.tint) : "")
        Behavior on rotation { enabled: MyListEnv.isUseAnimated(); NumberAnimation { duration: 200 } }
    }

    // Busy: a turning arc, made only while busy.
    Loader {
        anchors.centerIn: parent
        active: btn.busy
        sourceComponent: Item {
            width: btn.size * 0.5
            height: width
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: Math.max(2, width / 8)
                border.color: "#66CCFF"
                opacity: 0.35
            }
            Rectangle {
                width: parent.width / 4
                height: width
                radius: width / 2
                color: "#66CCFF"
                x: parent.width / 2 - width / 2
                y: 0
            }
            RotationAnimation on rotation {
                running: btn.visible
                from: 0; to: 360; duration: 900; loops: Animation.Infinite
            }
        }
    }

    // A mouse area (not a tap handler), so a tap here is not also a tap on the row below.
    MouseArea {
        anchors.fill: parent
        enabled: btn.hasTap && !btn.busy
        cursorShape: Qt.PointingHandCursor
        onClicked: btn.tapped()
    }
}
