import QtQuick
import Tesselo.Stores
import Tesselo.Components

// Two rings around a view, as large as it: the buffered part of the playing song in the theme's
// backgroundColorCross, and over it the played part in the custom theme's
// progressAudioCurrentColor (else 0xB266CCFF); 100 % is a full turn, a fraction past 1 a full
// ring. Each ring grows from 0 when it is made and moves to a new value over 300 ms with a
// decelerating curve, a change during a move starting from the last target; the values change
// with the shown whole seconds, so the rings stand still while the song does.
//
// The view is the default property. Read-only: model (the AudioProgressModel), playPercent,
// bufferPercent (the drawn values).
Item {
    id: root
    default property alias content: holder.data
    readonly property alias model: model
    readonly property alias playPercent: inner.percent
    readonly property alias bufferPercent: outer.percent

    AudioProgressModel { id: model; player: AudioStore.player }

    component Ring: MyCircleProgress {
        id: ring
        property real target: 0
        property real _last: 0
        anchors.fill: parent
        percent: 0
        NumberAnimation {
            id: move
            target: ring
            property: "percent"
            duration: 300
            easing.type: Easing.OutCubic
        }
        function follow() {
            move.stop()
            move.from = ring._last
            move.to = ring.target
            ring._last = ring.target
            move.start()
        }
        onTargetChanged: follow()
        Component.onCompleted: follow()
    }

    // Painted in this order: the buffered arc, the played arc over it, the view over both.
    Ring {
        id: outer
        objectName: "cacheLength"
        target: model.bufferDrawn * 100
        color: MyKitTheme.theme.backgroundColorCross
    }
    Ring {
        id: inner
        objectName: "playLength"
        target: model.playDrawn * 100
        color: MyKitTheme.colorOr("progressAudioCurrentColor", "#b266ccff")
    }
    Item { id: holder; anchors.fill: parent }
}
