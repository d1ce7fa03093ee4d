import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The alert dialog of MyPopup.showGetAlert over its C++ side `call` (MyAlert_c): the title
// (main text, 50 sp, bold, centred), the content (call.content, else call.contentStr as secondary
// text in a box 0.7 of the window wide and at most a third of it high, scrolling when longer),
// and the cancel ("cancel") and confirm ("right", selected) buttons side by side. A tap outside
// closes it with nothing.
Item {
    id: dialog
    objectName: "alertDialog"
    required property var call
    anchors.fill: parent
    readonly property var theme: ThemeStore.mytheme

    Rectangle {
        objectName: "alertBarrier"
        anchors.fill: parent
        color: dialog.theme.dialogBarrierColor
        TapHandler { onTapped: dialog.call.dismiss() }
    }

    Rectangle {
        id: box
        objectName: "alertBox"
        anchors.centerIn: parent
        width: Math.max(column.implicitWidth, buttons.implicitWidth) + 2 * MyScreen.u(50)
        height: column.implicitHeight + 2 * MyScreen.u(40)
        radius: MyScreen.u(50)
        color: dialog.theme.dialogBackgroundColor
        // Taps on the box stay on the box.
        TapHandler {}

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 0

            MyTextMain {
                objectName: "alertTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, dialog.width * 0.8)
                text: dialog.call.title
                fontSize: 50
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            // The caller's content view, made as a child of the dialog (so it is found among the
            // window's objects by its name).
            Item {
                id: custom
                readonly property bool active: !!dialog.call.content
                anchors.horizontalCenter: parent.horizontalCenter
                visible: active
                width: childrenRect.width
                height: childrenRect.height
                Component.onCompleted: {
                    const c = dialog.call.content
                    if (!c)
                        return
                    const component = typeof c === "object" && c.createObject !== undefined ? c : Qt.createComponent(c)
                    if (component.status === Component.Error)
                        console.warn("alert content did not load:", component.errorString())
                    else
                        component.createObject(custom)
                }
            }

            Flickable {
                id: textBox
                objectName: "alertContent"
                visible: !custom.active
                anchors.horizontalCenter: parent.horizontalCenter
                width: dialog.width * 0.7
                height: Math.min(contentText.implicitHeight + 2 * MyScreen.u(50), dialog.height / 3)
                contentHeight: contentText.implicitHeight + 2 * MyScreen.u(50)
                clip: true
                boundsBehavior: Flickable.DragAndOvershootBounds
                interactive: contentHeight > height
                MyTextCross {
                    id: contentText
                    y: MyScreen.u(50)
                    width: textBox.width
                    text: dialog.call.contentStr
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }

            Row {
                id: buttons
                anchors.horizontalCenter: parent.horizontalCenter
                Item {
                    width: cancelBtn.width + 2 * MyScreen.u(20)
                    height: cancelBtn.height + 2 * MyScreen.u(20)
                    MyBtn {
                        id: cancelBtn
                        objectName: "alertCancel"
                        anchors.centerIn: parent
                        svgName: "cancel"
                        text: dialog.call.textCancel
                        asyncTap: () => new Promise((done, fail) => dialog.call.cancel().then(done, fail))
                    }
                }
                Item {
                    visible: dialog.call.showConfirm
                    width: confirmBtn.width + 2 * MyScreen.u(20)
                    height: confirmBtn.height + 2 * MyScreen.u(20)
                    MyBtn {
                        id: confirmBtn
                        objectName: "alertConfirm"
                        anchors.centerIn: parent
                        svgName: "right"
                        text: dialog.call.textConfirm
                        selected: true
                        asyncTap: () => new Promise((done, fail) => dialog.call.confirm().then(done, fail))
                    }
                }
            }
        }
    }
}
