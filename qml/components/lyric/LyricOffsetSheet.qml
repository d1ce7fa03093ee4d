import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "调整歌词时间" (LyricOffsetSheet as `offsetState`): the progress row, the
// offset editor (its steps and reset change the edited binding's offset) and a preview of the
// lyric that follows the playing position with this offset ("空空如也~" without lines), then
// " 取消 " and " 确定 ". Narrow: one column; wide: progress, editor and buttons left, preview right.
Item {
    id: offsetSheet
    objectName: "lyricOffsetSheet"

    property var sheet: null
    property var offsetState: null
    readonly property bool column: MyRoute.viewWidth / Math.max(1, MyRoute.viewHeight) < 1.0

    Column {
        id: controls
        width: offsetSheet.column ? parent.width : parent.width / 2
        spacing: MyScreen.u(30)
        AudioProgress { width: parent.width }
        LyricSetOffsetTime {
            objectName: "lyricOffsetEditor"
            width: parent.width
            value: offsetSheet.offsetState ? offsetSheet.offsetState.offset : 0
            change: v => {
                if (v === null || v === undefined)
                    offsetSheet.offsetState.reset()
                else
                    offsetSheet.offsetState.step(v - offsetSheet.offsetState.offset)
            }
        }
    }

    Item {
        id: preview
        x: offsetSheet.column ? 0 : parent.width / 2
        y: offsetSheet.column ? controls.height : 0
        width: offsetSheet.column ? parent.width : parent.width / 2
        height: offsetSheet.column ? parent.height - controls.height - buttons.height : parent.height
        clip: true
        MyTextCross {
            objectName: "lyricOffsetEmpty"
            anchors.centerIn: parent
            visible: !!offsetSheet.offsetState && !offsetSheet.offsetState.hasLines
            text: "空空如也~"
        }
        LyricListBase {
            objectName: "lyricOffsetPreview"
            anchors.fill: parent
            visible: !!offsetSheet.offsetState && offsetSheet.offsetState.hasLines
            controller: offsetSheet.offsetState ? offsetSheet.offsetState.controller : null
            model: offsetSheet.offsetState ? offsetSheet.offsetState.lines : null
            highlightIndex: offsetSheet.offsetState ? offsetSheet.offsetState.showIndex : -1
            offset: offsetSheet.offsetState ? offsetSheet.offsetState.offset : 0
            topInset: Math.max(0, height / 2 - MyScreen.u(150))
            bottomInset: Math.max(0, height / 2 + MyScreen.u(150))
            edgeFade: true
            animated: true
        }
    }

    Row {
        id: buttons
        objectName: "lyricOffsetButtons"
        x: offsetSheet.column ? (parent.width - width) / 2 : (parent.width / 2 - width) / 2
        y: parent.height - height
        height: MyScreen.u(180)
        spacing: MyScreen.u(60)
        MyBtn {
            objectName: "lyricOffsetCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: " 取消 "
            tap: () => MyRoute.back()
        }
        MyBtn {
            objectName: "lyricOffsetConfirm"
            anchors.verticalCenter: parent.verticalCenter
            text: " 确定 "
            tap: () => offsetSheet.offsetState.confirm()
        }
    }
}
