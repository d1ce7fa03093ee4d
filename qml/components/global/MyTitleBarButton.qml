import QtQuick

// A square button of the title bar showing one icon of icons/<name>.svg, 100 design units wide.
Item {
    id: button
    property real unit: 1
    property string icon
    signal clicked()

    width: 100 * unit
    height: width

    Rectangle {
        anchors.fill: parent
        radius: width / 4
        color: hover.hovered ? Qt.rgba(0, 0, 0, 0.08) : "transparent"
    }
    Image {
        objectName: "icon"
        anchors.centerIn: parent
        width: parent.width * 0.6
        height: width
        sourceSize: Qt.size(width, height)
        source: "icons/" + button.icon + ".svg"
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: button.clicked() }
}
