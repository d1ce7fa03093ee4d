import QtQuick

// A wave of three staggered dots (a button with a label while it loads). It moves only while
// shown (visible, in a window that is not minimised or hidden).
//
// Properties: color, size (logical pixels).
Item {
    id: root
    property color color: "#ff66ccff"
    property real size: 64
    readonly property bool shown: visible && Window.window !== null && Window.visibility !== Window.Minimized
                                  && Window.visibility !== Window.Hidden

    width: size * 1.2
    height: size

    Row {
        anchors.centerIn: parent
        spacing: root.size * 0.08
        Repeater {
            model: 3
            Rectangle {
                id: dot
                required property int index
                width: root.size * 0.18
                height: width
                radius: width / 2
                color: root.color
                SequentialAnimation on y {
                    running: root.shown
                    loops: Animation.Infinite
                    PauseAnimation { duration: dot.index * 150 }
                    NumberAnimation { from: 0; to: -root.size * 0.2; duration: 300; easing.type: Easing.OutQuad }
                    NumberAnimation { from: -root.size * 0.2; to: 0; duration: 300; easing.type: Easing.InQuad }
                    PauseAnimation { duration: (2 - dot.index) * 150 }
                }
            }
        }
    }
}
