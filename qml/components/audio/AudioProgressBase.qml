import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The seek bar of the playing song: the kit's progress track holding the buffer bar and, over it,
// the play bar (0x7FCCD3FF glow; the custom theme's progressAudioCurrentColor at both ends, else a
// gradient from 0x7FC4F4FE to 0x7F66CCFF), filling in `direction`. A fraction past 1 is drawn
// full. The bars change with the shown whole seconds, so the bar redraws about once a second
// while a song plays and never while it stands.
//
// A tap seeks to its point at once; a drag seeks to its newest point at most every 200 ms and at
// most 5 s before the end; nothing seeks while the player neither plays nor is paused.
//
// Properties: direction (AudioProgressBase.LeftToRight (default), RightToLeft, TopToBottom,
// BottomToTop: the codes of MyDirection_e). Read-only: model (the AudioProgressModel).
// Size: the parent's width and 70 units high for a horizontal bar; for a vertical one give the
// size (the track's 70 units lie across it).
Item {
    id: root

    enum Direction { LeftToRight = 1, RightToLeft = 2, TopToBottom = 3, BottomToTop = 4 }

    property int direction: AudioProgressBase.LeftToRight
    readonly property bool vertical: direction === AudioProgressBase.TopToBottom || direction === AudioProgressBase.BottomToTop
    readonly property alias model: model

    width: vertical ? MyScreen.u(70) : (parent ? parent.width : MyScreen.u(600))
    height: vertical ? MyScreen.u(600) : MyScreen.u(70)

    AudioProgressModel { id: model; player: AudioStore.player }

    readonly property var _custom: MyKitTheme.customColor("progressAudioCurrentColor")

    // The track lies along the bar: turned a quarter for the vertical directions, a half for
    // right to left, so its start edge is where the bar starts filling.
    MyProgressBase {
        objectName: "progressTrack"
        anchors.centerIn: parent
        width: root.vertical ? root.height : root.width
        height: MyScreen.u(70)
        rotation: root.direction === AudioProgressBase.TopToBottom ? 90
                : root.direction === AudioProgressBase.BottomToTop ? -90
                : root.direction === AudioProgressBase.RightToLeft ? 180 : 0
        MyProgressBar {
            objectName: "bufferBar"
            length: model.bufferDrawn
        }
        MyProgressBar {
            objectName: "playBar"
            length: model.playDrawn
            color: "#7fccd3ff"
            gradient: root._custom !== null ? { colors: [root._custom, root._custom], stops: [0, 1], orientation: "horizontal" }
                                            : { colors: ["#7fc4f4fe", "#7f66ccff"], stops: [0, 1], orientation: "horizontal" }
        }
    }

    // Pointer fractions of this box (not of the turned track): the model maps them by direction.
    MyDragThrottle {
        id: drag
        onReport: (fx, fy, dragging) => model.seek(root.direction, fx, fy, dragging)
    }
    MouseArea {
        objectName: "seekArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        onPressed: mouse => drag.tapDown(MyKit.fraction(mouse.x, 0, width), MyKit.fraction(mouse.y, 0, height))
        onPositionChanged: mouse => drag.dragTo(MyKit.fraction(mouse.x, 0, width), MyKit.fraction(mouse.y, 0, height))
    }
}
