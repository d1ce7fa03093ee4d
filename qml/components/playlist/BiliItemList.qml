import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The parts of a Bilibili video as a kit list (PlaylistSongs::buildBiliItemList makes its
// controller): each row "P" + the part's number (120 units wide), the part's title and below it
// its duration. The row item offers `page`, `part` (the title) and `duration` (ms).
//
// Properties: ctrl (required), itemActions (a Component for the rows' actions), empty.
MyListWidget {
    id: parts
    objectName: "biliItemList"

    property var ctrl: null
    controller: ctrl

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
                fontWeight: Font.Normal
                horizontalAlignment: Text.AlignLeft
                maxLines: 1
                elide: Text.ElideRight
            }
            MyTextCross {
                objectName: "biliPartDuration"
                width: parent.width - MyScreen.u(30)
                text: item ? SongListKit.durationText(item.duration) : ""
                horizontalAlignment: Text.AlignLeft
                maxLines: 1
            }
        }
    }
}
