import QtQuick

// The on/off switch: a rolling switch over [false, true], 90 × 180 units, its indicator 80
// units wide with 40-unit corners. The indicator shows a solid circle in white when on and a
// dashed circle in 0xFFA3B4CE when off (50 units). Colours: on, the custom set's
// switchBoolSelectItemColor else 0xFF66CCFF; off, the theme's boolItemColor; the track the
// custom switchBoolBackgroundColor else the theme's boolBackgroundColor, its border the custom
// switchBoolBackgroundColor else the theme's boolBorderColor.
//
// Properties: value (bool), tap (function(current) or null), change (function(new) or null),
// isLoading.
MySwitchRolling {
    id: root
    values: [false, true]
    switchHeight: 90
    switchWidth: 180
    indicatorWidth: 80
    transition: "rolling"

    readonly property var _deco: MyKitTheme.theme.switchDecoration
    styleFn: v => ({
        indicatorColor: v ? MyKitTheme.colorOr("switchBoolSelectItemColor", "#ff66ccff") : root._deco.boolItemColor,
        backgroundColor: MyKitTheme.colorOr("switchBoolBackgroundColor", root._deco.boolBackgroundColor),
        borderColor: MyKitTheme.colorOr("switchBoolBackgroundColor", root._deco.boolBorderColor),
        indicatorBorderRadius: MyScreen.u(40)
    })
    iconComponent: Item {
        MySvg {
            visible: parent.parent.isForeground
            anchors.centerIn: parent
            size: 50
            name: parent.parent.faceValue ? "circle_line" : "circleDashed"
            color: parent.parent.faceValue ? "white" : "#ffa3b4ce"
        }
    }
}
