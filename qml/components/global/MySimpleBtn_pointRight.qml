import QtQuick

// A fixed mark without a tap: the "pointRight" icon, 64 units, in the theme's plain button
// colour (the custom set's when defined), centred. Marks a row that leads further.
Item {
    implicitWidth: MyScreen.u(64)
    implicitHeight: MyScreen.u(64)
    MySvg {
        anchors.centerIn: parent
        name: "pointRight"
        size: 64
        color: MyKitTheme.colorOr("btnSimpleContentColor", MyKitTheme.theme.btnSimpleContentColor)
    }
}
