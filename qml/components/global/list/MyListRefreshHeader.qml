import QtQuick

// The pull-to-refresh indicator: a circle in the kit's accent colour 0xFF66CCFF on white, drawn in
// as far as the list is pulled, turning while the refresh runs; briefly a check or a cross when it
// ends.
Item {
    id: header
    property real pull: 0          // 0 … 1 of the distance that starts a refresh
    property bool running: false
    property int result: -1        // -1 none, 0 failed, 1 succeeded (shown for a moment)
    signal resultShown()

    visible: pull > 0 || running || result >= 0
    width: 40
    height: 40

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "white"
        border.color: "#1F000000"
    }
    Item {
        id: arc
        anchors.fill: parent
        anchors.margins: 8
        rotation: header.running ? 0 : header.pull * 300
        Repeater {
            model: 8
            Rectangle {
                required property int index
                width: arc.width / 5
                height: width
                radius: width / 2
                color: "#66CCFF"
                opacity: (index + 1) / 8 * Math.min(1, header.running ? 1 : header.pull)
                x: arc.width / 2 + Math.cos(index / 8 * 2 * Math.PI) * (arc.width / 2 - width / 2) - width / 2
                y: arc.height / 2 + Math.sin(index / 8 * 2 * Math.PI) * (arc.height / 2 - width / 2) - width / 2
            }
        }
        RotationAnimation on rotation {
            running: header.running && header.visible
            from: 0; to: 360; duration: 900; loops: Animation.Infinite
        }
        visible: header.result < 0
    }
    Text {
        anchors.centerIn: parent
        visible: header.result >= 0
        text: header.result === 1 ? "✓" : "✕"
        color: header.result === 1 ? "#66CCFF" : "#E57373"
        font.pixelSize: 22
    }
    Timer {
        running: header.result >= 0
        interval: 700
        onTriggered: header.resultShown()
    }
}
