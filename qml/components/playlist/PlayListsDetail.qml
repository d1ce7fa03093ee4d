import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// A list of playlists (the view of a PlayListsDetailCtrl made in C++): each row the cover, the
// name ("[歌单走丢了~]" when it is no longer available), the song count, the access tag (when the
// list shows them) and the pid; outside edit mode a star for another user's playlist or a menu
// for one's own or a local one. The bar: the count while editing, "addition" outside it (when the
// list offers creating).
//
// Properties: ctrl (required), empty (a Component replacing the kit's empty view).
Item {
    id: detail
    objectName: "playListsDetail"

    property var ctrl: null
    property Component empty: null
    readonly property var store: ctrl ? ctrl.store : null
    readonly property alias list: list

    MyListWidget {
        id: list
        anchors.fill: parent
        controller: detail.ctrl
        empty: detail.empty
        controlContent: barContent
        itemLeading: cover
        itemInfo: listInfo
        itemActions: rowActions
    }

    Component {
        id: barContent
        Item {
            height: MyScreen.u(100)
            readonly property bool editing: !!detail.store && detail.store.isEditing
            MyTagContent {
                objectName: "listsCount"
                anchors.verticalCenter: parent.verticalCenter
                visible: parent.editing
                text: detail.ctrl ? detail.ctrl.countText : ""
            }
            MyBtn {
                objectName: "listsAdd"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !parent.editing && !!detail.ctrl && detail.ctrl.addListState !== MyListCtrlBtnState.Hide
                shadow: false
                size: 100
                svgImg: "addition"
                asyncTap: detail.ctrl && detail.ctrl.addListState === MyListCtrlBtnState.Show
                          ? () => new Promise((done, fail) => detail.ctrl.tapAddList().then(done, fail)) : null
            }
        }
    }

    // The cover: 160 units with the theme's list-lead style in the list layout (none when lists
    // show no covers), 600 units plain in the grid layout; tagged with the pid so that it flies to
    // the songs page's header.
    Component {
        id: cover
        Item {
            id: lead
            property var item
            property bool grid
            readonly property real s: grid ? 600 : 160
            readonly property bool none: !MyListEnv.isShowIconInSongs && !grid
            readonly property var leadStyle: ThemeStore.mytheme.listLeadImg
            width: none ? 0 : MyScreen.u(s)
            height: width
            visible: !none
            MyListIcon {
                anchors.fill: parent
                src: lead.item ? lead.item.icon : ""
                animationTag: lead.item ? String(lead.item.pid) : ""
                borderRadius: lead.grid ? 50 : 40
                showBorder: !lead.grid && lead.leadStyle.showBorder
                border: lead.grid ? null : lead.leadStyle.border
                showShadow: !lead.grid && lead.leadStyle.showShadow
                boxShadow: lead.grid ? null : lead.leadStyle.boxShadow
                clearMemoryCacheWhenDispose: !!detail.store && detail.store.count > 30
            }
        }
    }

    Component {
        id: listInfo
        Item {
            id: infoBox
            property var item
            property bool selected
            implicitHeight: infoColumn.implicitHeight
            Column {
                id: infoColumn
                x: MyScreen.u(30)
                width: infoBox.width - x
                spacing: MyScreen.u(10)
                MyTextMain {
                    objectName: "listName"
                    width: parent.width
                    text: infoBox.item ? infoBox.item.name : ""
                    color: infoBox.selected ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                    fontWeight: Font.Normal
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
                Row {
                    width: parent.width
                    SongNumTag {
                        objectName: "listSongNum"
                        count: infoBox.item ? infoBox.item.songNum : 0
                    }
                    AccessTag {
                        objectName: "listAccess"
                        visible: !!detail.ctrl && detail.ctrl.showAccess && shown !== ""
                        access: infoBox.item ? infoBox.item.access : -1
                    }
                    MyTextCross {
                        objectName: "listPid"
                        text: infoBox.item ? String(infoBox.item.pid) : ""
                        horizontalAlignment: Text.AlignLeft
                        maxLines: 1
                    }
                }
            }
        }
    }

    Component {
        id: rowActions
        Item {
            id: actionBox
            property var item
            property int index
            property bool editing
            // PlayListsDetailCtrl.RowAction: None 0, Star 1, Menu 2; follows edit mode and the user.
            readonly property int action: (editing, UserStore.isLogin, UserStore.uid, item,
                                           detail.ctrl ? detail.ctrl.rowActionOf(index) : 0)
            width: action === 0 ? 0 : MyScreen.u(100)
            height: MyScreen.u(100)
            visible: action !== 0
            MyBtn {
                objectName: "listStar"
                visible: actionBox.action === 1
                shadow: false
                size: 100
                svgName: actionBox.item && actionBox.item.isstar ? "star_l" : "star_d"
                asyncTap: () => new Promise((done, fail) => detail.ctrl.tapStar(actionBox.index).then(done, fail))
            }
            MyBtn {
                objectName: "listMenu"
                visible: actionBox.action === 2
                shadow: false
                size: 100
                svgName: "menu"
                tap: () => detail.ctrl.openItemMenu(actionBox.index)
            }
        }
    }
}
