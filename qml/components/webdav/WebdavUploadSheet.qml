import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "Webdav上传任务" (WebdavBottomSheet.uploadWebdavSong): the status text,
// the queue's songs (number, name, then the progress of the one being uploaded or the artist,
// and the state's icon: "cancel" for a failure, "right" when done, "refresh" otherwise) and the
// buttons of the queue's state: " 开始 " (paused); "全部取消" and " 暂停 " (uploading); " 已完成 "
// (stopped), the only way out of the sheet.
//
// Properties: ctrl (the WebdavUploadSheetCtrl), `sheet` (set by the frame).
Item {
    id: upload
    objectName: "webdavUploadSheet"

    property var sheet: null
    property var ctrl: null
    readonly property var queue: ctrl ? ctrl.queue : null
    // WebdavUploadState_e and WebdavUploadItemState_e by number.
    readonly property int statePause: 0
    readonly property int stateStop: 1
    readonly property int stateUploading: 2

    MyTextMain {
        id: status
        objectName: "webdavUploadStatus"
        width: parent.width
        text: upload.ctrl ? upload.ctrl.statusText : ""
        fontSize: 42
        fontWeight: Font.Normal
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }

    MyListWidget {
        id: list
        objectName: "webdavUploadList"
        y: status.height + MyScreen.u(30)
        width: parent.width
        height: parent.height - y - bar.height
        controller: upload.ctrl ? upload.ctrl.listCtrl : null
        empty: Component { Item {} }
        Component.onCompleted: if (upload.ctrl) upload.ctrl.storeStarted()

        itemLeading: Component {
            Item {
                property int index
                width: MyScreen.u(120)
                height: MyScreen.u(120)
                MyTextMain {
                    anchors.centerIn: parent
                    text: parent.index + 1
                    maxLines: 1
                }
            }
        }
        itemInfo: Component {
            Column {
                id: info
                property var item
                property int index
                readonly property bool current: !!upload.ctrl && index === upload.ctrl.currentIndex
                                                 && upload.ctrl.uploadState === upload.stateUploading
                spacing: MyScreen.u(10)
                MyTextMain {
                    objectName: "webdavUploadName"
                    width: info.width
                    text: info.item ? info.item.name : ""
                    fontWeight: Font.Normal
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
                Row {
                    visible: info.current
                    width: info.width
                    spacing: MyScreen.u(30)
                    MyTag {
                        id: percent
                        objectName: "webdavUploadPercent"
                        anchors.verticalCenter: parent.verticalCenter
                        text: upload.ctrl ? (upload.ctrl.progress * 100).toFixed(1) + " %" : ""
                    }
                    MyProgressBase {
                        objectName: "webdavUploadProgress"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - percent.width - parent.spacing - MyScreen.u(30)
                        MyProgressBar { length: upload.ctrl ? upload.ctrl.progress : 0 }
                    }
                }
                MyTextCross {
                    visible: !info.current
                    width: info.width
                    text: info.item ? info.item.artist : ""
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
            }
        }
        itemActions: Component {
            Item {
                property var item
                readonly property int s: item ? item.itemStateCode : 0
                width: MyScreen.u(150)
                height: MyScreen.u(150)
                MySvg {
                    objectName: "webdavUploadState"
                    anchors.centerIn: parent
                    size: 40
                    name: parent.s === 6 ? "cancel" : (parent.s === 5 || parent.s === 7) ? "right" : "refresh"
                    color: parent.s === 6 ? "#ffebc2ce" : "#ff66ccff"
                }
            }
        }
    }

    Flickable {
        id: bar
        objectName: "webdavUploadBar"
        y: parent.height - height
        width: parent.width
        height: MyScreen.u(150)
        contentWidth: Math.max(width, buttons.width)
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: buttons
            height: parent.height
            readonly property int state_: upload.ctrl ? upload.ctrl.uploadState : upload.statePause
            spacing: MyScreen.u(50)
            leftPadding: Math.max(MyScreen.u(50), (bar.width - childrenRect.width) / 2)
            MyBtn {
                objectName: "webdavUploadStart"
                visible: buttons.state_ === upload.statePause
                anchors.verticalCenter: parent.verticalCenter
                text: " 开始 "
                tap: () => upload.ctrl.start()
            }
            MyBtn {
                objectName: "webdavUploadCancelAll"
                visible: buttons.state_ === upload.stateUploading
                anchors.verticalCenter: parent.verticalCenter
                text: "全部取消"
                tap: () => upload.ctrl.cancelAll()
            }
            MyBtn {
                objectName: "webdavUploadPause"
                visible: buttons.state_ === upload.stateUploading
                anchors.verticalCenter: parent.verticalCenter
                text: " 暂停 "
                tap: () => upload.ctrl.pause()
            }
            MyBtn {
                objectName: "webdavUploadDone"
                visible: buttons.state_ === upload.stateStop
                anchors.verticalCenter: parent.verticalCenter
                text: " 已完成 "
                selected: true
                tap: () => upload.sheet.close()
            }
        }
    }
}
