import QtQuick
import Tesselo.Components

// A row of the Bilibili import sheets: a title and a switch; a tap on the row or the switch flips it.
//
// Properties: title, value, change (function receiving the new value).
Item {
    id: row
    property string title
    property bool value
    property var change: null
    width: parent ? parent.width : 0
    height: MyScreen.u(130)
    MouseArea { anchors.fill: parent; onClicked: if (row.change) row.change(!row.value) }
    MyTextMain {
        anchors.verticalCenter: parent.verticalCenter
        x: MyScreen.u(40)
        width: parent.width - MyScreen.u(280)
        text: row.title
        horizontalAlignment: Text.AlignLeft
        maxLines: 1
        elide: Text.ElideRight
    }
    MySwitchBool {
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: MyScreen.u(40)
        value: row.value
        change: v => { if (row.change) row.change(v) }
    }
}
