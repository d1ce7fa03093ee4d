import QtQuick

// The step buttons around a number (lyric time offset, engine shifts): a sideways scrolling row,
// 200 units high, of five buttons 50 units apart — "subtract" (value − 1), "subtract_circle"
// (value − 0.1), the middle button (its icon when given and the label made from the value,
// raised; it passes nothing, which callers read as "back to the default"), "add_circle"
// (value + 0.1) and "addtion" (value + 1). The side buttons are flat. The row neither bounds nor
// rounds the value: the caller does, and gives the row the new value.
//
// Properties: value (number), setter (function(number or null)), labelFn (function(value) →
// text), svgName (the middle button's icon, "" none).
MyScrollView {
    id: root
    property real value: 0
    property var setter: null
    property var labelFn: v => String(v)
    property string svgName

    horizontal: true
    spacing: MyScreen.u(50)
    height: MyScreen.u(200)

    function _set(v) { if (root.setter) root.setter(v) }

    MyBtn { objectName: "stepMinusOne"; svgName: "subtract"; shadow: false; tap: () => root._set(root.value - 1) }
    MyBtn { objectName: "stepMinusTenth"; svgName: "subtract_circle"; shadow: false; tap: () => root._set(root.value - 0.1) }
    MyBtn { objectName: "stepReset"; svgName: root.svgName; text: root.labelFn(root.value); tap: () => root._set(null) }
    MyBtn { objectName: "stepPlusTenth"; svgName: "add_circle"; shadow: false; tap: () => root._set(root.value + 0.1) }
    MyBtn { objectName: "stepPlusOne"; svgName: "addtion"; shadow: false; tap: () => root._set(root.value + 1) }
}
