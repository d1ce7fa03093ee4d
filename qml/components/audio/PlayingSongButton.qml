import QtQuick
import Tesselo.Stores
import Tesselo.Components

// The tab frame's playing-song button: a disc of the theme's background colour with its image
// shadow and a 7-unit border in imageBorderColor; 20 units inside it the progress rings of the
// playing song (CircleAudioProgress), and 15 units inside those the song's round cover
// (AudioIcon, without a border of its own) under a second border of the same colour and width.
// A tap and a long press on the cover do what the icon-click setting says (open the now-playing
// page, or play/pause). A click with the secondary (right) button opens the sleep-timer sheet.
//
// Properties: side (logical pixels, default 270 units).
Item {
    id: root
    property real side: MyScreen.u(270)
    readonly property var theme: ThemeStore.mytheme
    readonly property real _border: MyScreen.u(7)

    width: side
    height: side

    MyBoxDecoration {
        anchors.fill: parent
        decoration: root.side > 0 ? { empty: false, color: root.theme.backgroundColor, radius: 0, circle: true,
                                      shadows: root.theme.imageShadowBuilder(root.side, MyScreen.factor) || [] }
                                  : null
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: root._border
        border.color: root.theme.imageBorderColor
    }

    CircleAudioProgress {
        id: rings
        objectName: "playingRings"
        anchors.fill: parent
        anchors.margins: MyScreen.u(20)

        Item {
            id: iconBox
            anchors.fill: parent
            anchors.margins: MyScreen.u(15)
            readonly property real iconSide: Math.min(width, height)
            AudioIcon {
                id: icon
                objectName: "playingIcon"
                anchors.centerIn: parent
                size: iconBox.iconSide / MyScreen.factor
                shape: AudioIcon.Circle
                showBorder: false
            }
            Rectangle {
                anchors.centerIn: parent
                width: iconBox.iconSide
                height: width
                radius: width / 2
                color: "transparent"
                border.width: root._border
                border.color: root.theme.imageBorderColor
            }
        }
    }

    // The sleep timer's sheet, on the secondary button (the primary ones stay the cover's).
    MouseArea {
        objectName: "clockingArea"
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: MyClocking.open()
    }
}
