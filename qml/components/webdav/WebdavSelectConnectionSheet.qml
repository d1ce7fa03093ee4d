import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "Webdav 选择连接" of the WebDAV picker (WebdavBottomSheet.showSelectPopup):
// the user's connections (the connection page's list, with its add, edit, remove, refresh and
// empty views); a tap empties the selection and opens the connection's file sheet; when that
// closes confirmed, this sheet closes too.
//
// Properties: selection (the call's WebdavSelection), `sheet` (set by the frame).
Item {
    id: connections
    objectName: "webdavSelectConnections"

    property var sheet: null
    property var selection: null
    property var tapped: null

    WebdavList {
        objectName: "webdavSelectList"
        anchors.fill: parent
        onItemTap: (record, index) => connections.openFiles(record)
    }

    function openFiles(record) {
        connections.selection.clear()
        connections.tapped = record
        MyPopup.showBottomSheet(filesSheet, "Webdav 选择文件", { sizeBuilder: h => MyPopup.bottomSheetMaxSize(h) })
            .then(() => {
                if (connections.selection.confirmed && connections.sheet)
                    connections.sheet.close()
            })
    }
    Component {
        id: filesSheet
        WebdavSelectFilesSheet {
            selection: connections.selection
            webdav: connections.tapped
        }
    }
}
