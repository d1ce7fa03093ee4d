import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "正在上传歌词..." (LyricUploadFlow as `flow`): the counts, the files
// being sent (name - artist over the description, a state picture: "refresh" before its turn,
// "right" after success, "cancel" after failure; the current row marked) and " 中断 " while it
// runs, " 已完成 " after (which reloads the user's lyrics and closes both sheets).
Item {
    id: progressSheet
    objectName: "lyricUploadProgress"

    property var sheet: null
    property var flow: null
    readonly property int runState: flow ? flow.runState : 0

    MyTextMain {
        id: counts
        objectName: "lyricUploadCounts"
        width: parent.width
        topPadding: MyScreen.u(20)
        bottomPadding: MyScreen.u(20)
        text: progressSheet.flow ? progressSheet.flow.progressText : ""
        horizontalAlignment: Text.AlignHCenter
    }
    MyListWidget {
        objectName: "lyricUploadRows"
        y: counts.height
        width: parent.width
        height: parent.height - counts.height - buttons.height
        controller: progressSheet.flow ? progressSheet.flow.runList : null
        itemInfo: Component {
            Column {
                property var item
                property bool selected
                x: MyScreen.u(30)
                spacing: MyScreen.u(10)
                MyTextMain {
                    width: parent.width - MyScreen.u(30)
                    text: parent.item ? parent.item.title : ""
                    fontSize: 42
                    color: parent.selected ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                    maxLines: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                MyTextCross {
                    width: parent.width - MyScreen.u(30)
                    text: parent.item ? parent.item.depict : ""
                    maxLines: 1
                    elide: Text.ElideMiddle
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
        itemActions: Component {
            Item {
                property int index
                width: MyScreen.u(100)
                height: width
                MySvg {
                    objectName: "lyricUploadState"
                    anchors.centerIn: parent
                    size: 40
                    readonly property int seen: progressSheet.flow ? progressSheet.flow.successCount + progressSheet.flow.failCount : 0
                    name: progressSheet.flow && seen >= 0 ? progressSheet.flow.stateSvg(parent.index) : "refresh"
                    color: progressSheet.flow && seen >= 0 ? progressSheet.flow.stateColor(parent.index) : "#66ccff"
                }
            }
        }
    }
    Row {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - height
        height: MyScreen.u(180)
        MyBtn {
            objectName: "lyricUploadInterrupt"
            anchors.verticalCenter: parent.verticalCenter
            visible: progressSheet.runState === 1
            text: " 中断 "
            tap: () => progressSheet.flow.interrupt()
        }
        MyBtn {
            objectName: "lyricUploadDone"
            anchors.verticalCenter: parent.verticalCenter
            visible: progressSheet.runState === 2 || progressSheet.runState === 3
            text: " 已完成 "
            tap: () => progressSheet.flow.finish()
        }
    }
}
