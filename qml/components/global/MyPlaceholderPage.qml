import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Components

// A plain page with a back button and one line of text: by default the name of its route, for
// routes whose pages are not built yet.
Page {
    id: page
    property string routeName
    property string bodyText: routeName
    property real bodyUnits: 50

    background: null

    header: Item {
        implicitHeight: MyScreen.u(150)
        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: MyScreen.u(30)
            anchors.verticalCenter: parent.verticalCenter
            width: MyScreen.u(128)
            height: width
            text: "‹"
            font.pixelSize: MyScreen.u(80)
            onClicked: MyRoute.back()
        }
    }

    Label {
        objectName: "bodyText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        text: page.bodyText
        font.pixelSize: MyScreen.u(page.bodyUnits)
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
