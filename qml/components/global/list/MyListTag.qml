import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// A small tag: an optional picture and a text on a rounded tinted box (the count tag of a list's
// bar, a folder's song count).
Rectangle {
    id: tag
    property string text
    property string svgImg
    property real fontSize: MyScreen.u(34)

    implicitHeight: MyScreen.u(60)
    implicitWidth: row.implicitWidth + MyScreen.u(36)
    radius: height / 2
    color: Qt.rgba(ThemeStore.mytheme.primaryColor.r, ThemeStore.mytheme.primaryColor.g, ThemeStore.mytheme.primaryColor.b, 0.14)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: MyScreen.u(8)
        Image {
            visible: tag.svgImg !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: tag.fontSize
            height: width
            sourceSize: Qt.size(width, height)
            source: tag.svgImg !== "" ? MyImageKit.svgImageUrl(tag.svgImg) : ""
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            text: tag.text
            font.pixelSize: tag.fontSize
            color: ThemeStore.mytheme.textMainColor
        }
    }
}
