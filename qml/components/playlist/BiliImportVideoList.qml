import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The video entries of a Bilibili import sheet (a kit list with check boxes): each row starts with
// "P" + its first part's number (parts) or its position and ": " (positions), then its title with
// the id (or the author) under it, and ends with its duration. Empty: `emptyText`.
//
// Properties: ctrl (required), leading ("parts" or "positions"), emptyText.
MyListWidget {
    id: list
    property var ctrl: null
    property string leading: "parts"
    property string emptyText: "空空如也~"
    controller: ctrl

    empty: Component { MyTextCross { text: list.emptyText; horizontalAlignment: Text.AlignHCenter } }
    itemLeading: Component {
        Item {
            property var item
            property int index
            width: MyScreen.u(140)
            height: MyScreen.u(100)
            MyTextMain {
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                maxLines: 1
                text: !item ? "" : list.leading === "parts" ? (item.firstPage > 0 ? "P" + item.firstPage : "") : (index + 1) + ": "
            }
        }
    }
    itemInfo: Component {
        Column {
            property var item
            property bool selected
            x: MyScreen.u(20)
            spacing: MyScreen.u(10)
            MyTextMain {
                objectName: "biliImportTitle"
                width: parent.width - MyScreen.u(20)
                text: item ? item.title : ""
                horizontalAlignment: Text.AlignLeft
                maxLines: 1
                elide: Text.ElideRight
            }
            MyTextCross {
                width: parent.width - MyScreen.u(20)
                text: !item ? "" : list.leading === "parts" ? item.bvid : item.own
                horizontalAlignment: Text.AlignLeft
                maxLines: 1
                elide: Text.ElideRight
            }
        }
    }
    itemTags: Component {
        MyTag { property var item; text: item ? SongListKit.durationText(item.duration) : "" }
    }
}
