import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// A list of lyric records over the kit (the behaviour is LyricCtrlList's, `listCtrl`): each row
// shows name " - " artist over its description and the tag "公开"/"私密"; outside edit mode an
// "edit" button when the list has an item-edit control. The bar holds the count tag and, outside
// edit mode, the "addition" button of the add-lyric control. The empty view is the list's text
// ("请先登录账号", "请输入搜索内容" …) or "空空如也~" with "添加歌词".
Item {
    id: lyricList
    objectName: "lyricCtrlList"

    property var listCtrl: null
    // Extra controls at the right of the bar (the local list's upload button).
    property Component barExtra: null
    property Component header: null
    readonly property var store: listCtrl ? listCtrl.store : null
    readonly property alias list: list

    MyListWidget {
        id: list
        anchors.fill: parent
        controller: lyricList.listCtrl
        empty: emptyView
        header: lyricList.header
        controlContent: barContent
        itemInfo: info
        itemTags: tags
        itemActions: actions
    }

    Component {
        id: emptyView
        Item {
            objectName: "lyricListEmpty"
            width: parent ? parent.width : 0
            height: MyScreen.u(lyricList.listCtrl && lyricList.listCtrl.emptyText !== "" ? 400 : 600)
            Column {
                anchors.centerIn: parent
                spacing: MyScreen.u(50)
                MyTextCross {
                    objectName: "lyricListEmptyText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: lyricList.listCtrl && lyricList.listCtrl.emptyText !== "" ? lyricList.listCtrl.emptyText : "空空如也~"
                    fontSize: 42
                    maxLines: 2
                }
                MyBtn {
                    objectName: "lyricListEmptyAdd"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !!lyricList.listCtrl && lyricList.listCtrl.emptyText === "" && lyricList.listCtrl.showEmptyAdd
                    svgName: "addition"
                    text: "添加歌词"
                    tap: () => lyricList.listCtrl.tapAddLyric()
                }
            }
        }
    }

    Component {
        id: barContent
        Item {
            height: MyScreen.u(100)
            MyTagContent {
                objectName: "lyricListCount"
                anchors.verticalCenter: parent.verticalCenter
                text: lyricList.store ? String(lyricList.store.count) : "0"
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                Loader { sourceComponent: lyricList.barExtra; anchors.verticalCenter: parent.verticalCenter }
                MyBtn {
                    objectName: "lyricListAdd"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !!lyricList.listCtrl && lyricList.listCtrl.addLyricState !== MyListCtrlBtnState.Hide
                             && !!lyricList.store && !lyricList.store.isEditing
                    enabled: !!lyricList.listCtrl && lyricList.listCtrl.addLyricState === MyListCtrlBtnState.Show
                    shadow: false
                    size: 100
                    svgName: "addition"
                    tap: () => lyricList.listCtrl.tapAddLyric()
                }
            }
        }
    }

    Component {
        id: info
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
                    objectName: "lyricRowTitle"
                    width: parent.width
                    text: infoBox.item ? infoBox.item.title : ""
                    color: infoBox.selected ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                    fontWeight: Font.Normal
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
                MyTextCross {
                    width: parent.width
                    visible: !!infoBox.item && infoBox.item.depict !== ""
                    text: infoBox.item ? infoBox.item.depict : ""
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideMiddle
                }
            }
        }
    }

    Component {
        id: tags
        MyTag {
            property var item
            objectName: "lyricRowAccess"
            text: item ? item.accessTag : ""
        }
    }

    Component {
        id: actions
        Item {
            property var item
            property int index
            property bool editing
            readonly property bool shown: !editing && !!lyricList.listCtrl
                                          && lyricList.listCtrl.itemEditState !== MyListCtrlBtnState.Hide
            width: shown ? editBtn.width : 0
            height: editBtn.height
            visible: shown
            MyBtn {
                id: editBtn
                objectName: "lyricRowEdit"
                shadow: false
                size: 100
                svgName: "edit"
                enabled: !!lyricList.listCtrl && lyricList.listCtrl.itemEditState === MyListCtrlBtnState.Show
                tap: () => lyricList.listCtrl.tapItemEdit(parent.index)
            }
        }
    }
}
