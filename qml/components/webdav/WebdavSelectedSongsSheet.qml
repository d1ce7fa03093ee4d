import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "已选择的歌曲": the picker's selection as a folder list, always in edit
// mode; each row's "subtract" button and the kit's removal ("取消选择（n）") take entries out of
// the selection. It fills itself 500 ms after it opens, the placeholder shown meanwhile.
//
// Properties: selection, webdav, `sheet` (set by the frame). Signal: edited() (the file list
// redraws).
Item {
    id: picked
    objectName: "webdavSelectedSongs"

    property var sheet: null
    property var selection: null
    property var webdav: null
    signal edited()

    MyDirListStore {
        id: pickedStore
        Component.onCompleted: {
            setIsAllShimmer(true, false)
            editOpen(true, false)
        }
    }
    // Filled once the list's own start (an empty root) is done.
    function fill() {
        pickedList.folderCtrl.initRoot(picked.selection.root())
        if (!pickedStore.isEditing)
            pickedStore.editOpen(true, false)
        pickedStore.setIsAllShimmer(false)
    }
    Component.onCompleted: Qt.callLater(fill)

    WebdavFolderList {
        id: pickedList
        objectName: "webdavPickedList"
        anchors.fill: parent
        store: pickedStore
        webdav: picked.webdav
        mode: WebdavFolderListCtrl.Picked
        selection: picked.selection
        removeTipTitle: "取消选择"
        Connections {
            target: pickedList.folderCtrl
            function onSelectionEdited() { picked.edited() }
        }
    }
}
