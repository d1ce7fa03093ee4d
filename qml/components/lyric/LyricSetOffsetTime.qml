import QtQuick
import Tesselo.App
import Tesselo.Components

// The lyric offset editor: a caption 70 units high ("提前" above 0, "延后" below 0, nothing at 0)
// over the step buttons (−1, −0.1, the value as "1.5 秒" which passes null for a reset, +0.1,
// +1) with the picture "speed" in the middle. The caller's `change` gets each new value (or
// null) and keeps it to its limits.
//
// Properties: value (seconds), change (function(number or null)).
Column {
    id: editor
    objectName: "lyricOffsetEditor"
    property real value: 0
    property var change: null
    width: parent ? parent.width : 0

    MyTextCross {
        objectName: "offsetCaption"
        width: parent.width
        height: MyScreen.u(70)
        fontSize: 45
        maxLines: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: editor.value > 0 ? "提前" : editor.value < 0 ? "延后" : ""
    }
    MyCtrlBtns {
        width: parent.width
        svgName: "speed"
        value: editor.value
        labelFn: v => (v === 0 ? 0 : v).toFixed(1) + " 秒"
        setter: v => { if (editor.change) editor.change(v) }
    }
}
