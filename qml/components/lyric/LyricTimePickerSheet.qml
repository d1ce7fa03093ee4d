import QtQuick
import Tesselo.App
import Tesselo.View
import Tesselo.Components

// The content of the sheet "修改时间" of the timing editor: the hour-minute-second wheels, the
// millisecond row ("-100", the part followed by " 毫秒" (a tap types it), "+100") and the buttons
// " 取消 " and " 确定 ". The wheels never change the milliseconds, and the row never carries
// into the seconds. " 确定 " closes the sheet with the working duration (milliseconds).
// Narrow (width / height below 1): the wheels above the row and the buttons; wide: side by side.
//
// Properties: startMs (the line's time in whole milliseconds), editCtrl (the editor, whose
// static helpers do the arithmetic); `sheet` (set by the frame).
Item {
    id: picker
    objectName: "lyricTimePicker"
    property var sheet: null
    property real startMs: 0
    property var editCtrl: null
    property real totalMs: startMs
    readonly property int msPart: editCtrl ? editCtrl.msPart(totalMs) : 0
    readonly property bool wide: !MyAdaptiveVH.isColumn

    width: parent ? parent.width : 0
    implicitHeight: wide ? Math.max(wheels.height, side.height) : wheels.height + side.height + MyScreen.u(40)

    MyTimePicker {
        id: wheels
        objectName: "lyricTimeWheels"
        x: picker.wide ? (picker.width / 2 - width) / 2 : (picker.width - width) / 2
        seconds: Math.max(0, Math.trunc(picker.startMs / 1000))
        onChanged: s => picker.totalMs = picker.editCtrl.withWheels(s, picker.totalMs)
    }
    Column {
        id: side
        spacing: MyScreen.u(40)
        x: picker.wide ? picker.width / 2 + (picker.width / 2 - width) / 2 : (picker.width - width) / 2
        y: picker.wide ? (picker.height - height) / 2 : wheels.height + MyScreen.u(40)
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScreen.u(30)
            MyBtn { objectName: "msMinus"; text: "-100"; tap: () => picker.totalMs = picker.editCtrl.msMinus100(picker.totalMs) }
            MyBtn {
                objectName: "msValue"
                text: picker.msPart + " 毫秒"
                asyncTap: () => picker.editCtrl.askMs(picker.totalMs).then(ms => {
                    if (ms !== null && ms !== undefined)
                        picker.totalMs = ms
                })
            }
            MyBtn { objectName: "msPlus"; text: "+100"; tap: () => picker.totalMs = picker.editCtrl.msPlus100(picker.totalMs) }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScreen.u(60)
            MyBtn { objectName: "timeCancel"; text: " " + MyViewStr.text("btn_dialog_defalutCancle") + " "; tap: () => picker.sheet && picker.sheet.close() }
            MyBtn { objectName: "timeConfirm"; text: " " + MyViewStr.text("btn_dialog_defaultConfirm") + " "; tap: () => picker.sheet && picker.sheet.close(picker.totalMs) }
        }
    }
}
