import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "扫描歌词" (LyricScanSheetCtrl as `ctrl`): the folders to scan (only
// while the find type is BySoft; the local library's path list with "添加自定义目录" and
// "手动输入路径"; empty: "无自定义目录则自动全局扫描" over "默认忽略 [. $ 开头] 目录") and the buttons
// " 取消 " and " 扫描 ". A narrow window stacks the list over the buttons; a wide one puts the
// buttons left and the list right.
Item {
    id: scanSheet
    objectName: "lyricScanSheet"

    property var sheet: null
    property var ctrl: null
    readonly property bool column: MyRoute.viewWidth / Math.max(1, MyRoute.viewHeight) < 1.0
    readonly property bool bySoft: !!ctrl && ctrl.findType === 0

    Item {
        id: listArea
        x: scanSheet.column ? 0 : parent.width / 2
        width: scanSheet.column ? parent.width : parent.width / 2
        height: scanSheet.column ? parent.height - buttons.height : parent.height
        LocalScanPathList {
            objectName: "lyricScanFolders"
            anchors.fill: parent
            visible: scanSheet.bySoft
            options: scanSheet.ctrl
            paths: scanSheet.ctrl ? scanSheet.ctrl.paths : []
            pick: () => scanSheet.ctrl.pickDirectory()
            remove: rows => scanSheet.ctrl.removePaths(rows)
            add: path => scanSheet.ctrl.addPath(path)
            header: Component {
                Item {
                    width: parent ? parent.width : 0
                    height: addBtn.height + MyScreen.u(30)
                    MyBtn {
                        id: addBtn
                        objectName: "lyricScanAddFolder"
                        anchors.centerIn: parent
                        svgName: "addition"
                        text: "添加自定义目录"
                        tap: () => scanSheet.ctrl.pickDirectory()
                    }
                }
            }
            empty: Component {
                Column {
                    objectName: "lyricScanFolderEmpty"
                    width: parent ? parent.width : 0
                    height: MyScreen.u(400)
                    topPadding: MyScreen.u(120)
                    spacing: MyScreen.u(20)
                    MyTextCross {
                        width: parent.width
                        text: "无自定义目录则自动全局扫描"
                        fontSize: 45
                        horizontalAlignment: Text.AlignHCenter
                    }
                    MyTextCross {
                        width: parent.width
                        text: "默认忽略 [. $ 开头] 目录"
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }
    }

    Row {
        id: buttons
        objectName: "lyricScanButtons"
        x: scanSheet.column ? (parent.width - width) / 2 : (parent.width / 2 - width) / 2
        y: parent.height - height
        height: MyScreen.u(180)
        spacing: MyScreen.u(60)
        MyBtn {
            objectName: "lyricScanCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: " 取消 "
            tap: () => MyRoute.back()
        }
        MyBtn {
            objectName: "lyricScanStart"
            anchors.verticalCenter: parent.verticalCenter
            text: " 扫描 "
            tap: () => scanSheet.ctrl.startScan()
        }
    }
}
