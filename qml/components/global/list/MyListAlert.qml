import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The yes/no question of a list (a popup of the navigator): the title, the text and the buttons
// 确定 and 取消. Confirming runs the list's action while the question stays (the confirm button
// shows it is busy); a tap outside or back dismisses it as a no.
Item {
    id: alert
    objectName: "myListAlert"
    anchors.fill: parent

    property var request: null
    readonly property real u: MyScreen.factor

    Rectangle {
        anchors.fill: parent
        color: ThemeStore.mytheme.dialogBarrierColor
        MouseArea {
            anchors.fill: parent
            onClicked: if (!alert.request.busy) MyRoute.back()
        }
    }
    Rectangle {
        id: box
        anchors.centerIn: parent
        width: Math.min(alert.width * 0.8, 900 * alert.u)
        height: column.implicitHeight + 80 * alert.u
        radius: 40 * alert.u
        color: ThemeStore.mytheme.dialogBackgroundColor
        MouseArea { anchors.fill: parent }
        Column {
            id: column
            x: 40 * alert.u
            y: 40 * alert.u
            width: box.width - 80 * alert.u
            spacing: 30 * alert.u
            Text {
                objectName: "alertTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: alert.request ? alert.request.title : ""
                color: ThemeStore.mytheme.textTitleColor
                font.pixelSize: 48 * alert.u
                font.bold: true
                wrapMode: Text.Wrap
            }
            Flickable {
                width: parent.width
                height: Math.min(contentHeight, alert.height * 0.4)
                visible: contentText.text !== ""
                contentHeight: contentText.implicitHeight
                clip: true
                Text {
                    id: contentText
                    objectName: "alertText"
                    width: parent.width
                    text: alert.request ? alert.request.text : ""
                    color: ThemeStore.mytheme.textMainColor
                    font.pixelSize: 38 * alert.u
                    wrapMode: Text.Wrap
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 30 * alert.u
                Rectangle {
                    objectName: "alertCancel"
                    width: 220 * alert.u
                    height: 100 * alert.u
                    radius: height / 2
                    color: "transparent"
                    border.color: ThemeStore.mytheme.borderColor
                    Text {
                        anchors.centerIn: parent
                        text: MyViewStr.texts.btn_dialog_defalutCancle
                        color: ThemeStore.mytheme.textMainColor
                        font.pixelSize: 38 * alert.u
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !alert.request.busy
                        cursorShape: Qt.PointingHandCursor
                        onClicked: MyRoute.back()
                    }
                }
                Rectangle {
                    objectName: "alertConfirm"
                    width: 220 * alert.u
                    height: 100 * alert.u
                    radius: height / 2
                    color: ThemeStore.mytheme.primaryColor
                    Text {
                        anchors.centerIn: parent
                        text: alert.request && alert.request.busy ? "…" : MyViewStr.texts.btn_dialog_defaultConfirm
                        color: "white"
                        font.pixelSize: 38 * alert.u
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !alert.request.busy
                        cursorShape: Qt.PointingHandCursor
                        onClicked: alert.request.confirm()
                    }
                }
            }
        }
    }
}
