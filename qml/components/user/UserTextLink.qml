import QtQuick
import Tesselo.Components

// A text link of the account pages: secondary text in the accent colour with the pointing
// cursor; a click runs `tap`.
MyTextCross {
    property var tap: null
    color: MyKitTheme.theme.primaryColor
    maxLines: 1
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (parent.tap) parent.tap()
    }
}
