import QtQuick
import Tesselo.View

// A ring around a view: the played part (percent 0…100, 100 a full turn) as an arc centred on
// the bottom point growing up both sides, 25 units wide less 6, with round ends, its stroke
// centred on the box's edge (half of it outside the box); it repaints only when the percentage
// changes.
//
// Properties: percent, color, strokeWidth (design units, default 25). The view is the default
// property.
Item {
    id: root
    default property alias content: holder.data
    property real percent: 0
    property color color: "#b266ccff"
    property real strokeWidth: 25

    Item { id: holder; anchors.fill: parent }
    CircleProgressPaint {
        // Half a pen beyond the box: the stroke is centred on the box's edge.
        anchors.fill: parent
        anchors.margins: -Math.max(0, MyScreen.u(root.strokeWidth) - MyScreen.u(6)) / 2
        sweepAngle: MyKit.ringSweep(root.percent)
        strokeWidth: MyScreen.u(root.strokeWidth)
        inset: MyScreen.u(6)
        color: root.color
    }
}
