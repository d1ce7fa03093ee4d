import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Plugins

// The list of Bilibili videos (BiliVideoListCtrl decides): each row its title and below it the
// date and the uploader, then two tags (length and play count), and the button "addSix" that puts
// the video's song into a playlist (outside edit mode). The row of the playing video is marked.
//
// Properties: store (a store of videos: the search page's results).
MyListWidget {
    id: list
    objectName: "biliVideoList"

    property var store: null

    controller: BiliVideoListCtrl {
        id: ctrl
        store: list.store
        isFrame: true
    }

    itemInfo: Component {
        Column {
            property var item
            property bool selected
            x: MyScreen.u(30)
            spacing: MyScreen.u(10)
            MyTextMain {
                objectName: "biliVideoTitle"
                width: parent.width - MyScreen.u(30)
                text: item ? item.title : ""
                color: selected ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                maxLines: 1
                elide: Text.ElideRight
            }
            MyTextCross {
                width: parent.width - MyScreen.u(30)
                text: item ? item.subtitle : ""
                maxLines: 1
                elide: Text.ElideRight
            }
        }
    }
    itemTags: Component {
        Column {
            property var item
            spacing: MyScreen.u(8)
            MyTag { text: item ? item.durationText : "" }
            MyTag {
                visible: !!item && item.listenNumText !== ""
                leadSvg: "play"
                text: item ? item.listenNumText : ""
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
                objectName: "biliAddToList"
                anchors.verticalCenter: parent.verticalCenter
                visible: !parent.editing
                svgName: "addSix"
                shadow: false
                size: 100
                asyncTap: () => ctrl.addRowToList(parent.index)
            }
        }
    }
}
