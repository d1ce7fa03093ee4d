import QtQuick

// One line of text that scrolls sideways when it does not fit: it starts after 1 s, moves at
// 100 units per second with 10 spaces between repetitions, pauses 3 s after each pass and
// repeats without end, its two edges faded over 5 % of the width while it moves. A text that
// fits never moves. It moves only while shown (visible, in a window that is not minimised or
// hidden); between passes nothing is drawn.
//
// Properties: text, fontSize (sp, 0 = the role's), color (unset = the role's), alignment
// (Text.AlignLeft / AlignHCenter, default AlignLeft), fontWeight, main (default false: the
// secondary role), fadeColor (the colour the edges fade into, default the theme's background),
// running (default true; false holds the text at its start, as the song views do while paused).
// Read-only: overflows, moving.
Item {
    id: root
    property string text
    property real fontSize: 0
    property color color: main ? MyKitTheme.colorOr("textMainColor", MyKitTheme.theme.textMainColor)
                               : MyKitTheme.colorOr("textCrossColor", MyKitTheme.theme.textCrossColor)
    property int alignment: Text.AlignLeft
    property int fontWeight: main ? Font.Bold : Font.Normal
    property bool main: false
    property color fadeColor: MyKitTheme.theme.backgroundColor
    property bool running: true

    readonly property bool overflows: first.implicitWidth > width + 0.5
    readonly property bool shown: visible && Window.window !== null && Window.visibility !== Window.Minimized
                                  && Window.visibility !== Window.Hidden
    readonly property bool active: overflows && shown && running
    readonly property bool moving: pass.running
    readonly property real passLength: first.implicitWidth + gap.implicitWidth

    implicitHeight: first.implicitHeight
    implicitWidth: first.implicitWidth
    clip: true

    component Part: Text {
        color: root.color
        font.pixelSize: MyScreen.u(root.fontSize > 0 ? root.fontSize : (root.main ? 50 : 42))
        font.weight: root.fontWeight
        textFormat: Text.PlainText
        LayoutMirroring.enabled: false
    }

    Row {
        id: strip
        property real offset: 0
        x: root.overflows ? -offset : (root.alignment === Text.AlignLeft ? 0 : (root.width - width) / 2)
        anchors.verticalCenter: parent.verticalCenter
        Part { id: first; text: root.text }
        Part { id: gap; text: "          "; visible: root.overflows }
        Part { text: root.text; visible: root.overflows }
    }

    NumberAnimation {
        id: pass
        target: strip
        property: "offset"
        from: 0
        to: root.passLength
        duration: Math.max(1, root.passLength / MyScreen.u(100) * 1000)
        onFinished: {
            strip.offset = 0
            if (root.active)
                pause.start()
        }
    }
    // Timers, not paused animations: nothing is drawn while the text stands still.
    Timer { id: pause; interval: 3000; onTriggered: if (root.active) pass.start() }
    Timer { id: startDelay; interval: 1000; onTriggered: if (root.active) pass.start() }

    onActiveChanged: _restart()
    onTextChanged: _restart()
    Component.onCompleted: _restart()
    function _restart() {
        pass.stop()
        pause.stop()
        strip.offset = 0
        if (active)
            startDelay.restart()
        else
            startDelay.stop()
    }

    Rectangle {
        visible: root.moving
        width: root.width * 0.05
        height: root.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.fadeColor }
            GradientStop { position: 1; color: Qt.rgba(root.fadeColor.r, root.fadeColor.g, root.fadeColor.b, 0) }
        }
    }
    Rectangle {
        visible: root.moving
        x: root.width - width
        width: root.width * 0.05
        height: root.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(root.fadeColor.r, root.fadeColor.g, root.fadeColor.b, 0) }
            GradientStop { position: 1; color: root.fadeColor }
        }
    }
}
