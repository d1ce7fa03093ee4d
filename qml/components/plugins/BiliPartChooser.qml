import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "选择分P" (BiliPartChooser): the parts of one video, each row "P" and
// its number, its title and its length; the playing part marked; a row's "addSix" puts the
// part's song into a playlist.
MyListWidget {
    id: parts
    objectName: "biliPartChooser"

    property var sheet: null
    property var chooser: null
    controller: chooser ? chooser.ctrl : null
    width: parent ? parent.width : implicitWidth
    height: parent ? parent.height : implicitHeight

    itemLeading: Component {
        Item {
            property var item
            width: MyScreen.u(120)
            height: MyScreen.u(100)
            MyTextMain {
                objectName: "biliPartNumber"
                anchors.centerIn: parent
                width: parent.width
                text: item ? "P" + item.page : ""
                horizontalAlignment: Text.AlignHCenter
                maxLines: 1
            }
        }
    }
    itemInfo: Component {
        Column {
            property var item
            property bool selected
            x: MyScreen.u(30)
            spacing: MyScreen.u(10)
            MyTextMain {
                objectName: "biliPartTitle"
                width: parent.width - MyScreen.u(30)
                text: item ? item.part : ""
                color: selected ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                maxLines: 1
                elide: Text.ElideRight
            }
            MyTextCross {
                width: parent.width - MyScreen.u(30)
                text: item ? item.durationText : ""
                maxLines: 1
            }
        }
    }
    itemActions: Component {
        Item {
            property var item
            property int index
            property bool editing
            width: editing ? 0 : btn.width
            height: MyScreen.u(100)
            MyBtn {
                id: btn
                anchors.verticalCenter: parent.verticalCenter
                visible: !parent.editing
                svgName: "addSix"
                shadow: false
                size: 100
                asyncTap: () => parts.chooser.addPartToList(parent.index)
            }
        }
    }
}
