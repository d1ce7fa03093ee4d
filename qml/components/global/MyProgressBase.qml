import QtQuick
import Tesselo.View

// A progress track: a full-width box 70 units high, its views clipped, with the theme's progress
// decoration behind and its foreground decoration over it, 30 units of gap left and right and
// 10 above and below, its views stacked at the middle of the start edge. With `tap`, a press
// reports at once and a sideways drag at most once per 200 ms with its newest position (and its
// last position within 200 ms of the last movement), as fractions of the box kept to 0…1.
//
// Properties: tap (function(fx, fy, dragging) or null). The views are the default property.
// Read-only: throttle (the MyDragThrottle).
Item {
    id: root
    default property alias views: stack.data
    property var tap: null
    readonly property alias throttle: drag

    width: parent ? parent.width : implicitWidth
    implicitWidth: MyScreen.u(600)
    implicitHeight: MyScreen.u(70)

    readonly property var _style: MyKitTheme.theme.progressStyle

    MyBoxDecoration { anchors.fill: parent; decoration: root._style.decorationOf(MyScreen.factor) }
    // The views are clipped to the box; the decorations' shadows reach past it.
    Item {
        anchors.fill: parent
        clip: true
        Item {
            id: stack
            anchors.fill: parent
            anchors.leftMargin: MyScreen.u(30)
            anchors.rightMargin: MyScreen.u(30)
            anchors.topMargin: MyScreen.u(10)
            anchors.bottomMargin: MyScreen.u(10)
        }
    }
    MyBoxDecoration { anchors.fill: parent; decoration: root._style.foregroundDecorationOf(MyScreen.factor) }

    MyDragThrottle {
        id: drag
        onReport: (fx, fy, dragging) => { if (root.tap) root.tap(fx, fy, dragging) }
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.tap !== null
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        onPressed: mouse => drag.tapDown(MyKit.fraction(mouse.x, 0, width), MyKit.fraction(mouse.y, 0, height))
        onPositionChanged: mouse => drag.dragTo(MyKit.fraction(mouse.x, 0, width), MyKit.fraction(mouse.y, 0, height))
    }
}
