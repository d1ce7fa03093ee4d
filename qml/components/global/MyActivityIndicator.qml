import QtQuick

// A turning activity indicator (a switch while it loads): a dashed ring that turns only while
// shown (visible, in a window that is not minimised or hidden).
//
// Properties: color (default 0xFFDDE8FC), radius (design units, default 10).
Item {
    id: root
    property color color: "#ffdde8fc"
    property real radius: 10
    readonly property bool shown: visible && Window.window !== null && Window.visibility !== Window.Minimized
                                  && Window.visibility !== Window.Hidden

    implicitWidth: MyScreen.u(radius * 2)
    implicitHeight: implicitWidth

    MySvg {
        anchors.centerIn: parent
        name: "circleDashed"
        size: root.radius * 2
        color: root.color
        RotationAnimator on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: root.shown }
    }
}
