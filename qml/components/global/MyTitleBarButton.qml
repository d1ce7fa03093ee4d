import QtQuick

// A square button of the title bar showing one icon of icons/<name>.svg, 100 design units wide.
// `night` takes the light drawing of the icon, icons/<name>_night.svg, for a night theme's dark bar:
// drawn in 0xFFDDE8FC, the night themes' main text colour, as the others are in about the light
// themes' 0xFF323232.
Item {
    id: button
    property real unit: 1
    property string icon
    property bool night: false
    signal clicked()

    width: 100 * unit
    height: width

    Rectangle {
        anchors.fill: parent
        radius: width / 4
        color: hover.hovered ? (button.night ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.08)) : "transparent"
    }
    Image {
        objectName: "icon"
        anchors.centerIn: parent
        width: parent.width * 0.6
        height: width
        sourceSize: Qt.size(width, height)
        // Read on the image reader's thread: a picture read here would load every image
        // format plugin on the way to the first frame.
        asynchronous: true
        source: "icons/" + button.icon + (button.night ? "_night" : "") + ".svg"
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: button.clicked() }
}
