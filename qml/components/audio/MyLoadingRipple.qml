import QtQuick

// A drop that ripples outwards: a dot in the middle and three rings that grow from it and fade,
// one after the other (the round cover's loading animation). It moves only while shown (visible,
// in a window that is not minimised or hidden).
//
// Properties: color, size (logical pixels).
Item {
    id: root
    property color color: "white"
    property real size: 64
    readonly property bool shown: visible && Window.window !== null && Window.visibility !== Window.Minimized
                                  && Window.visibility !== Window.Hidden

    width: size
    height: size

    // One cycle: 0 → 1 in 1.8 s; each ring lags a third of a cycle behind the one before.
    property real phase: 0
    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1800
        loops: Animation.Infinite
        running: root.shown
    }

    Repeater {
        model: 3
        Rectangle {
            required property int index
            readonly property real t: (root.phase + index / 3) % 1
            anchors.centerIn: parent
            width: root.size * (0.2 + 0.8 * t)
            height: width
            radius: width / 2
            color: "transparent"
            border.width: Math.max(1, root.size * 0.04)
            border.color: root.color
            opacity: 1 - t
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: root.size * 0.18
        height: width
        radius: width / 2
        color: root.color
        scale: 0.8 + 0.2 * Math.sin(root.phase * Math.PI * 2)
    }
}
