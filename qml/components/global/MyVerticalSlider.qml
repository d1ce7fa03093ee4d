import QtQuick
import Tesselo.View

// The gain control of one equaliser band: a track (all free width) with one bar of length
// (gain + 20) / 40, whose every report sets the gain to fraction × 40 − 20 through `setter`, and
// 10 units after it a 180-unit tag (36 sp) reading the gain with one decimal and " db". A tap on
// the tag calls `detail` with the title (the label and " Hz"), the gain and the setter — the
// equaliser's exact-value editor.
//
// Properties: label (the band's frequency text), gain (−20…20), setter (function(gain)),
// detail (function(title, gain, setter) or null).
Row {
    id: root
    property string label
    property real gain: 0
    property var setter: null
    property var detail: null

    width: parent ? parent.width : implicitWidth
    spacing: MyScreen.u(10)

    MyProgressBase {
        id: track
        width: root.width - tag.width - root.spacing
        anchors.verticalCenter: parent.verticalCenter
        tap: (fx, fy, dragging) => { if (root.setter) root.setter(MyKit.eqGain(fx)) }
        MyProgressBar { length: MyKit.eqLength(root.gain) }
    }
    MyGestureDetector {
        anchors.verticalCenter: parent.verticalCenter
        width: tag.width
        height: tag.height
        onTapped: if (root.detail) root.detail(root.label + " Hz", root.gain, root.setter)
        MyTag {
            id: tag
            objectName: "eqTag"
            tagWidth: 180
            margin: 0
            fontSize: 36
            text: MyKit.eqTagText(root.gain)
        }
    }
}
