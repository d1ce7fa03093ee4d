import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/hideSetting/log" ("APP日志"): either log file as a list of records, newest first. The
// two buttons choose the file (the error log first); a file is read on a worker by LogPageCtrl
// once per switch to it and again on pull to refresh, the list showing its placeholders
// meanwhile. A tap on a record opens its sheet with every message part in full; the list's menu
// shows the two files' paths.
MyPageBase {
    id: page
    objectName: "logPage"
    title: "APP日志"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    readonly property color accent: "#ff66ccff"

    LogPageCtrl {
        id: logCtrl
        onLoadingChanged: store.setIsAllShimmer(logCtrl.loading)
    }
    Connections {
        target: logCtrl.model
        function onModelReset() { store.updateList(logCtrl.model.rows()) }
    }

    MyListStore {
        id: store
        Component.onCompleted: logCtrl.setViewType(logCtrl.viewType)
    }

    // The record tapped, shown by its sheet.
    property var shown: null
    function showRecord(item) {
        page.shown = item
        MyPopup.showBottomSheet(recordSheet, item.prefix, { sizeBuilder: h => MyPopup.bottomSheetMaxSize(h) })
    }

    Component {
        id: recordSheet
        Item {
            objectName: "logRecordSheet"
            property var sheet: null
            readonly property var record: page.shown
            Column {
                id: head
                width: parent.width
                spacing: MyScreen.u(20)
                MyTextMain {
                    width: parent.width
                    text: page.shown ? page.shown.dateTime : ""
                    color: page.accent
                    fontWeight: Font.Normal
                    horizontalAlignment: Text.AlignHCenter
                    maxLines: 1
                }
                MyTextMain {
                    width: parent.width
                    text: page.shown ? page.shown.levelName : ""
                    color: page.shown ? page.shown.levelColor : page.accent
                    fontWeight: Font.Normal
                    horizontalAlignment: Text.AlignHCenter
                    maxLines: 1
                }
            }
            Flickable {
                objectName: "logRecordParts"
                x: MyScreen.u(50)
                y: head.height + MyScreen.u(30)
                width: parent.width - MyScreen.u(100)
                height: parent.height - y
                contentHeight: parts.height + MyScreen.u(50)
                boundsBehavior: Flickable.DragAndOvershootBounds
                clip: true
                Column {
                    id: parts
                    width: parent.width
                    spacing: MyScreen.u(20)
                    Repeater {
                        model: page.shown ? page.shown.msgParts : []
                        MyTextCross {
                            required property var modelData
                            width: parts.width
                            text: String(modelData)
                            fontSize: 42
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.WrapAnywhere
                        }
                    }
                }
            }
        }
    }

    Column {
        anchors.fill: parent
        Row {
            objectName: "logButtons"
            width: parent.width
            height: MyScreen.u(150)
            readonly property real gap: (width - errBtn.width - infoBtn.width) / 3
            leftPadding: gap
            spacing: gap
            MyBtn {
                id: errBtn
                objectName: "errLogButton"
                anchors.verticalCenter: parent.verticalCenter
                text: "错误日志"
                choice: true
                selected: logCtrl.viewType
                tap: () => logCtrl.setViewType(true)
            }
            MyBtn {
                id: infoBtn
                objectName: "infoLogButton"
                anchors.verticalCenter: parent.verticalCenter
                text: "信息日志"
                choice: true
                selected: !logCtrl.viewType
                tap: () => logCtrl.setViewType(false)
            }
        }
        MyListWidget {
            id: list
            objectName: "logList"
            width: parent.width
            height: parent.height - MyScreen.u(150)
            store: store
            enableCheck: false
            enableDrop: false
            onEditOpen: ({ state: MyListCtrlBtnState.Hide })
            onEditSave: ({ state: MyListCtrlBtnState.Hide })
            onEditCancel: ({ state: MyListCtrlBtnState.Hide })
            onItemTap: (item, index) => page.showRecord(item)
            onReflush: () => new Promise((resolve, fail) => logCtrl.reloadTask(logCtrl.viewType).then(() => resolve(true), fail))
            onMenuTap: (rows, editing) => [
                { id: "errLogPath", title: "错误日志路径", subtitle: logCtrl.errLogFile, emphasis: true },
                { id: "infoLogPath", title: "信息日志路径", subtitle: logCtrl.infoLogFile, emphasis: true }
            ].concat(rows)

            itemLeading: Component {
                Column {
                    property var item
                    width: MyScreen.u(260)
                    MyTextCross {
                        objectName: "logDate"
                        width: parent.width
                        text: parent.item ? parent.item.date : ""
                        color: page.accent
                        maxLines: 1
                        horizontalAlignment: Text.AlignHCenter
                    }
                    MyTextCross {
                        width: parent.width
                        text: parent.item ? parent.item.clock : ""
                        maxLines: 1
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
            itemInfo: Component {
                Column {
                    property var item
                    x: MyScreen.u(20)
                    spacing: MyScreen.u(10)
                    MyTextMain {
                        objectName: "logPrefix"
                        width: parent.width - MyScreen.u(20)
                        text: parent.item ? parent.item.prefix : ""
                        fontWeight: Font.Normal
                        horizontalAlignment: Text.AlignLeft
                        maxLines: 1
                        elide: Text.ElideRight
                    }
                    MyTextCross {
                        width: parent.width - MyScreen.u(20)
                        text: parent.item ? parent.item.msgText : ""
                        horizontalAlignment: Text.AlignLeft
                        maxLines: 1
                        elide: Text.ElideRight
                    }
                }
            }
            itemActions: Component {
                Item {
                    property var item
                    width: level.width + MyScreen.u(20)
                    height: level.height
                    MyTextMain {
                        id: level
                        objectName: "logLevel"
                        anchors.centerIn: parent
                        fontSize: 40
                        text: parent.item ? parent.item.levelName : ""
                        color: parent.item ? parent.item.levelColor : page.accent
                        fontWeight: Font.Normal
                        maxLines: 1
                    }
                }
            }
        }
    }
}
