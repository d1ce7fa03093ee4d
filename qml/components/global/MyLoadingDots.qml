import QtQuick

// Four dots turning around their centre (a button without a label while it loads). It turns
// only while shown (visible, in a window that is not minimised or hidden).
//
// Properties: color, size (logical pixels).
Item {
    id: root
    property color color: "#ff66ccff"
    property real size: 64
    readonly property bool shown: visible && Window.window !== null && Window.visibility !== Window.Minimized
                                  && Window.visibility !== Window.Hidden

    width: size
    height: size

    Item {
        id: wheel
        anchors.centerIn: parent
        width: root.size * 0.5
        height: width
        Repeater {
            model: 4
            Rectangle {
                required property int index
                readonly property real d: wheel.width * 0.36
                width: d
                height: d
                radius: d / 2
                color: root.color
                opacity: 0.4 + 0.2 * index
                x: index % 2 === 0 ? 0 : wheel.width - d
                y: index < 2 ? 0 : wheel.height - d
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1200
            loops: Animation.Infinite
            running: root.shown
        }
    }
}
