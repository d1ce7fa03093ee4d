import QtQuick
import Tesselo.Components

// The content of the ask-on-close dialog: "记住我的选择" and a switch bound to ask.remember (the
// flag the dialog's handlers read), with 50 units around; a tap on the text toggles it too.
Row {
    id: row
    required property var ask
    padding: MyScreen.u(50)
    spacing: MyScreen.u(30)
    MyTextCross {
        objectName: "exitRememberText"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, MyScreen.u(500))
        text: "记住我的选择"
        maxLines: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        MyGestureDetector {
            anchors.fill: parent
            onTapped: row.ask.remember = !row.ask.remember
            Item { anchors.fill: parent }
        }
    }
    MySwitchBool {
        objectName: "exitRememberSwitch"
        anchors.verticalCenter: parent.verticalCenter
        value: row.ask.remember
        change: v => row.ask.remember = v
    }
}
