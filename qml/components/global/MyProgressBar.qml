import QtQuick
import Tesselo.View

// The filled bar inside a track: 30 units high, `length` (kept to 0…1) of the width, a pill
// (corners curved by 125 units); filled with `gradient`, else with the custom set's
// progressColor, else the theme's progress gradient, else white. Two glows of one colour (the
// given one, else the theme's progress shadow colour, else white at 0.7), blur 25 and spread 5
// units, offset by (3, 3) and (−3, −3) units. From the animation level Low on a change of
// length slides over 300 ms; below it jumps.
//
// Properties: length, color (a glow colour, unset = the theme's), gradient (a
// {colors, stops, orientation} object as the theme gives, or null).
Item {
    id: root
    property real length: 0
    property var color: undefined
    property var gradient: null

    readonly property real fraction: MyKit.clamp01(length)
    readonly property var _style: MyKitTheme.theme.progressStyle
    readonly property var _custom: MyKitTheme.customColor("progressColor")
    readonly property var _gradient: gradient ? gradient
                                   : _custom !== null ? { colors: [_custom, _custom], stops: [0, 1], orientation: "horizontal" }
                                   : _style.gradient ? _style.gradient
                                   : { colors: ["white", "white"], stops: [0, 1], orientation: "horizontal" }
    readonly property color _glow: color !== undefined ? color : (_style.shadowColor ? _style.shadowColor : Qt.rgba(1, 1, 1, 0.7))

    width: parent ? parent.width : implicitWidth
    implicitHeight: MyScreen.u(30)
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined

    MyBoxDecoration {
        objectName: "progressFill"
        height: parent.height
        width: parent.width * root.fraction
        Behavior on width { enabled: MyKitTheme.animate(20); NumberAnimation { duration: 300 } }
        decoration: ({
            empty: false,
            gradient: Object.assign({}, root._gradient, { orientation: root._gradient.orientation || "horizontal" }),
            radius: MyScreen.u(125),
            circle: false,
            shadows: [
                { color: root._glow, dx: MyScreen.u(3), dy: MyScreen.u(3), blur: MyScreen.u(25), spread: MyScreen.u(5), z: 0 },
                { color: root._glow, dx: -MyScreen.u(3), dy: -MyScreen.u(3), blur: MyScreen.u(25), spread: MyScreen.u(5), z: 1 }
            ]
        })
    }
}
