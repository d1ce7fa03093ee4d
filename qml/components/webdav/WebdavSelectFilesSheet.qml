import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "Webdav 选择文件": the connection's block (its name; the switch
// "按音源去重" when the caller asked for it; with multiple choice, the selection tip "已选（n）",
// which opens the selected songs, and the toggle " 全选 " / "取消全选"), the connection's folders
// (a tap on a song selects it; on another file, "请选择歌曲文件") and the buttons " 取消 " and
// " 确定 " (which wants a selection). Narrow: the block on top, the list below, the buttons at the
// bottom; wide: the block and the buttons on the left, the list on the right.
//
// Properties: selection (the WebdavSelection), webdav (the connection), `sheet` (set by the frame).
Item {
    id: files
    objectName: "webdavSelectFiles"

    property var sheet: null
    property var selection: null
    property var webdav: null
    readonly property bool wide: !MyAdaptiveVH.isColumn

    MyDirListStore {
        id: fileStore
    }

    WebdavFolderList {
        id: fileList
        objectName: "webdavPickList"
        x: files.wide ? files.width / 2 : 0
        y: files.wide ? 0 : block.height
        width: files.wide ? files.width / 2 : files.width
        height: files.height - y - (files.wide ? 0 : buttons.height)
        store: fileStore
        webdav: files.webdav
        root: fileList.folderCtrl.newRoot()
        mode: WebdavFolderListCtrl.Pick
        selection: files.selection
        Component.onCompleted: fileList.folderCtrl.pageStart()
    }

    MySettingTitleContentBlock {
        id: block
        objectName: "webdavPickBlock"
        width: files.wide ? files.width / 2 : files.width
        title: files.webdav ? files.webdav.name : ""
        Column {
            width: parent ? parent.width : 0
            Item {
                objectName: "webdavDedupRow"
                visible: !!files.selection && files.selection.checkDoDedup
                width: parent.width
                height: visible ? MyScreen.u(150) : 0
                MyTextMain {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "按音源去重"
                    fontWeight: Font.Normal
                }
                MySwitchBool {
                    objectName: "webdavDedupSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    value: !!files.selection && files.selection.dedup
                    change: v => { files.selection.dedup = v }
                }
                TapHandler { onTapped: files.selection.dedup = !files.selection.dedup }
            }
            Item {
                objectName: "webdavSelectionTip"
                visible: !!files.selection && files.selection.multiple
                width: parent.width
                height: visible ? MyScreen.u(200) : 0
                readonly property int shown: fileStore.count
                readonly property bool all: !!files.selection && files.selection.count > 0 && files.selection.count === shown
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    MyTextMain {
                        objectName: "webdavSelectedCount"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "已选（" + (files.selection ? files.selection.count : 0) + "）"
                        fontWeight: Font.Normal
                    }
                    MySimpleBtn_pointRight { anchors.verticalCenter: parent.verticalCenter }
                }
                // Exclusive: the tap must not reach the sheets' barriers below (they close on a tap).
                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: files.openSelected()
                }
                MyBtn {
                    objectName: "webdavSelectAll"
                    anchors.right: parent.right
                    anchors.rightMargin: MyScreen.u(30)
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.all ? "取消全选" : " 全选 "
                    selected: parent.all
                    tap: () => parent.all ? files.selection.clear() : fileList.folderCtrl.selectAllShown()
                }
            }
        }
    }

    Row {
        id: buttons
        objectName: "webdavPickButtons"
        x: 0
        y: files.wide ? block.height : files.height - height
        width: files.wide ? files.width / 2 : files.width
        height: MyScreen.u(150)
        spacing: (width - cancelBtn.width - confirmBtn.width) / 3
        leftPadding: spacing
        MyBtn {
            id: cancelBtn
            objectName: "webdavPickCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: " 取消 "
            tap: () => { files.selection.confirmed = false; files.sheet.close() }
        }
        MyBtn {
            id: confirmBtn
            objectName: "webdavPickConfirm"
            anchors.verticalCenter: parent.verticalCenter
            text: " 确定 "
            selected: true
            tap: () => {
                if (!files.selection || files.selection.count === 0) {
                    MyPopup.showSWinToast("请选择歌曲文件")
                    return
                }
                files.selection.confirmed = true
                files.sheet.close()
            }
        }
    }

    function openSelected() {
        MyPopup.showBottomSheet(selectedSheet, "已选择的歌曲")
    }
    Component {
        id: selectedSheet
        WebdavSelectedSongsSheet {
            selection: files.selection
            webdav: fileList.folderCtrl.webdav
            onEdited: fileStore.update()
        }
    }
}
