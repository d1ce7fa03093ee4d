import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The sleep timer's sheet (opened by MyClocking.open(), titled "定时停止播放"): quick choices (the
// last custom length when one is stored, "1 小时", "30分钟"), the running timer with its cancel
// button, a picker of hours and minutes, and the cancel and confirm buttons. A window narrower
// than high stacks them in one column (the picker taking the free height); a wider one shows the
// picker beside a column of the rest.
//
// A quick choice or the confirm button starts (or restarts) the timer and closes the sheet; a
// zero length shows the toast "请选择定时时长" and the sheet stays. Cancelling the running timer
// keeps the sheet open; it never pauses the song.
Item {
    id: root
    property var sheet: null
    // What the picker shows, in seconds (the confirm button's length).
    property real selectedSeconds: 0
    // The stored last custom length in seconds, 0 while none is known.
    property real lastLength: 0

    readonly property var texts: MyViewStr.texts
    implicitHeight: MyScreen.u(1200)

    function choose(seconds) {
        if (MyClocking.setClock(seconds) && root.sheet)
            root.sheet.close()
    }

    Component.onCompleted: MyClocking.lastLength().then(seconds => root.lastLength = seconds)

    MyAdaptiveVHLayout {
        id: layout
        anchors.fill: parent
        bodyRatio: 0.5
        narrowBody: Column {
            QuickRow { width: parent.width }
            RunningLine { width: parent.width }
            Picker { width: parent.width; height: Math.max(MyScreen.u(300), parent.height - 3 * MyScreen.u(200)) }
            ButtonRow { width: parent.width }
        }
        wideBody: Picker {}
        wideSecondaryBody: Item {
            Column {
                anchors.centerIn: parent
                width: parent.width
                spacing: Math.max(0, (parent.height - 3 * MyScreen.u(200)) / 4)
                QuickRow { width: parent.width }
                RunningLine { width: parent.width }
                ButtonRow { width: parent.width }
            }
        }
    }

    component QuickRow: MyScrollView {
        objectName: "clockingQuickRow"
        horizontal: true
        height: MyScreen.u(200)
        Item { visible: root.lastLength > 0; width: MyScreen.u(30); height: 1 }
        MyBtn {
            objectName: "clockingLastLength"
            visible: root.lastLength > 0
            text: MyClocking.lengthText(root.lastLength)
            tap: () => root.choose(root.lastLength)
        }
        Item { width: MyScreen.u(50); height: 1 }
        MyBtn {
            objectName: "clockingHour"
            text: "1 小时"
            tap: () => root.choose(3600)
        }
        Item { width: MyScreen.u(50); height: 1 }
        MyBtn {
            objectName: "clockingHalfHour"
            text: "30分钟"
            tap: () => root.choose(1800)
        }
        Item { width: MyScreen.u(50); height: 1 }
    }

    component RunningLine: Item {
        objectName: "clockingRunning"
        height: MyScreen.u(200)
        Row {
            anchors.centerIn: parent
            visible: MyClocking.running
            spacing: MyScreen.u(30)
            MyTextMain {
                objectName: "clockingRemaining"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.width * 0.6)
                text: root.texts.tip_setClocking_exist + ": " + MyClocking.lengthText(MyClocking.remainingMs / 1000)
                fontSize: 42
                maxLines: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
            }
            MyBtn {
                objectName: "clockingCancelTimer"
                anchors.verticalCenter: parent.verticalCenter
                text: " " + root.texts.btn_dialog_defalutCancle + " "
                tap: () => MyClocking.cancel()
            }
        }
    }

    component Picker: Item {
        MyTimePicker {
            objectName: "clockingPicker"
            anchors.centerIn: parent
            withSeconds: false
            seconds: root.selectedSeconds
            onChanged: seconds => root.selectedSeconds = seconds
        }
    }

    component ButtonRow: Item {
        height: MyScreen.u(200)
        Row {
            anchors.centerIn: parent
            spacing: Math.max(MyScreen.u(50), (parent.width - cancel.width - confirm.width) / 3)
            MyBtn {
                id: cancel
                objectName: "clockingClose"
                text: " " + root.texts.btn_dialog_defalutCancle + " "
                tap: () => { if (root.sheet) root.sheet.close() }
            }
            MyBtn {
                id: confirm
                objectName: "clockingConfirm"
                text: " " + root.texts.btn_dialog_defaultConfirm + " "
                tap: () => root.choose(root.selectedSeconds)
            }
        }
    }
}
