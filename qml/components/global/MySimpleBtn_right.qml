import QtQuick

// A fixed mark without a tap: the "right" icon (a check mark), 64 units, in the theme's plain
// button colour (the custom set's when defined), centred. Marks the chosen row of a choice list.
Item {
    implicitWidth: MyScreen.u(64)
    implicitHeight: MyScreen.u(64)
    MySvg {
        anchors.centerIn: parent
        name: "right"
        size: 64
        color: MyKitTheme.colorOr("btnSimpleContentColor", MyKitTheme.theme.btnSimpleContentColor)
    }
}
