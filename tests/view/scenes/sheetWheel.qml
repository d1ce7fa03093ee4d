import QtQuick
import Tesselo.App
import Tesselo.Components

// A long page that scrolls, and a bottom sheet over it holding a time picker.
KitScene {
    id: scene
    property int picked: -1
    Flickable {
        objectName: "page"
        anchors.fill: parent
        contentHeight: column.height
        Column {
            id: column
            Repeater { model: 100; Text { text: "行 " + index; font.pixelSize: 30; height: 50 } }
        }
    }
    Component {
        id: pickerSheet
        Item {
            MyTimePicker { objectName: "picker"; anchors.centerIn: parent; seconds: 65; onChanged: s => scene.picked = s }
        }
    }
    function open() { MyPopup.showBottomSheet(pickerSheet, "定时停止") }
    MyPopupLayer { anchors.fill: parent; z: 10 }
}
