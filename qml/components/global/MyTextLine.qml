import QtQuick

// A tab-like title, 100 units high: a 70-unit row of an optional svg icon (60 units, 25 before
// the text; accent colour when selected, secondary colour otherwise) and the text (main text
// 45 sp when selected, secondary 42 sp otherwise), then 10 units lower a 100 × 12-unit bar in
// the accent colour when selected (transparent otherwise). Tappable when `tap` is given.
//
// Properties: text, selected (default false), svgName ("" none), tap (function or null).
Item {
    id: root
    property string text
    property bool selected: false
    property string svgName
    property var tap: null

    implicitWidth: Math.max(row.width, MyScreen.u(100))
    implicitHeight: MyScreen.u(100)

    Row {
        id: row
        height: MyScreen.u(70)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: MyScreen.u(25)
        MySvg {
            visible: root.svgName !== ""
            name: root.svgName
            size: 60
            color: root.selected ? MyKitTheme.theme.primaryColor : MyKitTheme.theme.textCrossColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: root.selected ? mainText : crossText
        }
    }
    Component { id: mainText; MyTextMain { text: root.text; fontSize: 45; maxLines: 1 } }
    Component { id: crossText; MyTextCross { text: root.text; fontSize: 42; maxLines: 1 } }
    Rectangle {
        y: row.height + MyScreen.u(10)
        anchors.horizontalCenter: parent.horizontalCenter
        width: MyScreen.u(100)
        height: MyScreen.u(12)
        radius: MyScreen.u(6)
        color: root.selected ? MyKitTheme.theme.primaryColor : "transparent"
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.tap !== null
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tap()
    }
}
