import QtQuick
import Tesselo.View

// A switch among a few options shown as labels: a rolling switch over `values`, 150 units high,
// as wide as its parent (each option an equal share) unless itemWidth is given (then itemWidth
// × count + 50 units), a 20-unit border, the indicator filling one option's cell and fading to a
// new one. Each option reads its label from `texts` (the later label of a repeated value; ""
// for a value not among values), secondary text at 45 sp, white on the indicator. Colours: the
// indicator the custom switchTextSelectItemColor else 0xFF66CCFF; the track the custom
// switchTextBackgroundColor else the theme's textBackgroundColor, its border the custom
// switchTextBackgroundColor else none; corners 40 units, the indicator's 30.
//
// Properties: values, texts, value, change (function(value)), itemWidth (design units, -1 =
// unbounded).
MySwitchRolling {
    id: root
    property var texts: []
    property real itemWidth: -1

    switchHeight: 150
    switchWidth: itemWidth >= 0 ? itemWidth * values.length + 50 : -1
    borderWidth: 20
    transition: "fade"

    readonly property var _deco: MyKitTheme.theme.switchDecoration
    styleFn: v => ({
        indicatorColor: MyKitTheme.colorOr("switchTextSelectItemColor", "#ff66ccff"),
        backgroundColor: MyKitTheme.colorOr("switchTextBackgroundColor", root._deco.textBackgroundColor),
        borderColor: MyKitTheme.colorOr("switchTextBackgroundColor", "transparent"),
        borderRadius: MyScreen.u(40),
        indicatorBorderRadius: MyScreen.u(30)
    })
    iconComponent: Item {
        MyTextCross {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            text: MyKit.switchTextLabel(root.values, root.texts, parent.parent.faceValue)
            fontSize: 45
            maxLines: 1
            horizontalAlignment: Text.AlignHCenter
            color: parent.parent.isForeground ? "white" : MyKitTheme.colorOr("textCrossColor", MyKitTheme.theme.textCrossColor)
        }
    }
}
