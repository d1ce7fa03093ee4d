import QtQuick

// A fixed mark without a tap: the "cancel" icon, 64 units, in the theme's disabled button
// colour (the custom set's when defined), centred.
Item {
    implicitWidth: MyScreen.u(64)
    implicitHeight: MyScreen.u(64)
    MySvg {
        anchors.centerIn: parent
        name: "cancel"
        size: 64
        color: MyKitTheme.colorOr("btnDisableContentColor", MyKitTheme.theme.btnDisableContentColor)
    }
}
