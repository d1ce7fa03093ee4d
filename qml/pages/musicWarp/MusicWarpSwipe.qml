import QtQuick

// A horizontal drag on its parent that tells its end velocity (logical px/s, right positive); the
// views below keep their own drags.
DragHandler {
    id: swipe
    signal swiped(real velocity)
    target: null
    yAxis.enabled: false
    grabPermissions: PointerHandler.ApprovesTakeOverByAnything
    property real velocity: 0
    onCentroidChanged: if (active) velocity = centroid.velocity.x
    onActiveChanged: if (!active) swipe.swiped(velocity)
}
