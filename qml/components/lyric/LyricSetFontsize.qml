import QtQuick
import Tesselo.App
import Tesselo.Components

// The font-size editor of the lyric style pages: a centred row 200 units high of three buttons
// 50 units apart — "subtract" (size − 3), the size with the picture "textSize" ("50.0", passes
// null for a reset, raised), "addtion" (size + 3). The caller keeps the size to its limits.
//
// Properties: value (text units), change (function(number or null)).
Item {
    id: editor
    objectName: "lyricFontsizeEditor"
    property real value: 0
    property var change: null
    width: parent ? parent.width : 0
    height: MyScreen.u(200)

    function _set(v) { if (editor.change) editor.change(v) }

    Row {
        anchors.centerIn: parent
        spacing: MyScreen.u(50)
        MyBtn { objectName: "sizeMinus"; anchors.verticalCenter: parent.verticalCenter; svgName: "subtract"; shadow: false; tap: () => editor._set(editor.value - 3) }
        MyBtn { objectName: "sizeReset"; anchors.verticalCenter: parent.verticalCenter; svgName: "textSize"; text: Number.isInteger(editor.value) ? editor.value.toFixed(1) : String(editor.value); tap: () => editor._set(null) }
        MyBtn { objectName: "sizePlus"; anchors.verticalCenter: parent.verticalCenter; svgName: "addtion"; shadow: false; tap: () => editor._set(editor.value + 3) }
    }
}
