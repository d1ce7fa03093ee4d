import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "云盘上传任务" over the upload queue (MusicCloudUploadSheetState as
// `upload`): the tip with the queue's status, the queued songs (position, name, the current
// song's "37.5 %" tag and bar while uploading, else the artist; the state picture), and the
// buttons by the queue's state: " 开始 " (paused); "全部取消" and " 暂停 " (uploading);
// " 已完成 " (stopped; closes the sheet). Progress redraws only as the state reports it (at most
// every 250 ms); nothing moves at rest.
Item {
    id: sheetBody
    objectName: "musicCloudUploadSheet"

    property var sheet: null
    property var upload: null
    readonly property var queue: upload ? upload.queue : null
    // MusicCloudUploadState_e by position.
    readonly property int statePause: 0
    readonly property int stateStop: 1
    readonly property int stateUploading: 2
    readonly property int uploadState: upload ? upload.uploadState : statePause

    MyTextCross {
        id: tip
        objectName: "musicCloudUploadTip"
        width: parent.width
        text: sheetBody.upload ? sheetBody.upload.tip : ""
        horizontalAlignment: Text.AlignHCenter
    }

    MyListWidget {
        id: rows
        objectName: "musicCloudUploadRows"
        y: tip.height
        width: parent.width
        height: parent.height - tip.height - buttons.height
        controller: sheetBody.upload ? sheetBody.upload.rowsCtrl : null

        itemLeading: Component {
            Item {
                property int index
                width: MyScreen.u(120)
                height: MyScreen.u(100)
                MyTextMain {
                    anchors.centerIn: parent
                    text: String(parent.index + 1)
                    maxLines: 1
                }
            }
        }
        itemInfo: Component {
            Column {
                id: info
                property var item
                property int index
                property bool selected
                readonly property bool current: !!sheetBody.upload && sheetBody.uploadState === sheetBody.stateUploading
                                                && index === sheetBody.upload.currentIndex
                x: MyScreen.u(30)
                spacing: MyScreen.u(10)
                MyTextMain {
                    objectName: "musicCloudUploadName"
                    width: info.width - MyScreen.u(30)
                    text: info.item ? info.item.name : ""
                    color: info.selected ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                    fontWeight: Font.Normal
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
                Row {
                    visible: info.current
                    width: info.width - MyScreen.u(30)
                    height: Math.max(progressTag.height, MyScreen.u(50))
                    spacing: MyScreen.u(10)
                    MyTag {
                        id: progressTag
                        objectName: "musicCloudUploadPercent"
                        anchors.verticalCenter: parent.verticalCenter
                        text: sheetBody.upload ? sheetBody.upload.progressText : ""
                    }
                    MyProgressBase {
                        objectName: "musicCloudUploadProgress"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - progressTag.width - MyScreen.u(60)
                        MyProgressBar { length: sheetBody.upload ? sheetBody.upload.progress : 0 }
                    }
                }
                MyTextCross {
                    visible: !info.current
                    width: info.width - MyScreen.u(30)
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
                width: MyScreen.u(100)
                height: width
                MySvg {
                    objectName: "musicCloudUploadState"
                    anchors.centerIn: parent
                    size: 70
                    name: parent.item ? parent.item.stateSvg : ""
                    color: parent.item ? parent.item.stateColor : "#ff66ccff"
                }
            }
        }
    }

    Flickable {
        id: buttons
        objectName: "musicCloudUploadButtons"
        y: parent.height - height
        width: parent.width
        height: MyScreen.u(180)
        contentWidth: Math.max(width, buttonRow.width)
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        Row {
            id: buttonRow
            height: parent.height
            x: Math.max(0, (buttons.width - width) / 2)
            spacing: MyScreen.u(60)
            MyBtn {
                objectName: "musicCloudUploadStart"
                visible: sheetBody.uploadState === sheetBody.statePause
                anchors.verticalCenter: parent.verticalCenter
                text: " 开始 "
                tap: () => sheetBody.upload.start()
            }
            MyBtn {
                objectName: "musicCloudUploadCancel"
                visible: sheetBody.uploadState === sheetBody.stateUploading
                anchors.verticalCenter: parent.verticalCenter
                text: "全部取消"
                tap: () => sheetBody.upload.stop()
            }
            MyBtn {
                objectName: "musicCloudUploadPause"
                visible: sheetBody.uploadState === sheetBody.stateUploading
                anchors.verticalCenter: parent.verticalCenter
                text: " 暂停 "
                tap: () => sheetBody.upload.pause()
            }
            MyBtn {
                objectName: "musicCloudUploadDone"
                visible: sheetBody.uploadState === sheetBody.stateStop
                anchors.verticalCenter: parent.verticalCenter
                text: " 已完成 "
                tap: () => { if (sheetBody.sheet) sheetBody.sheet.close() }
            }
        }
    }
}
