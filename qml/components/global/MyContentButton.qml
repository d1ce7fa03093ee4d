import QtQuick

// A full-width box on the theme's content-button colour (at 0.7 opacity when the page has a
// background picture) with all corners curved by 50 units, around its content. It has no tap of
// its own: callers put a MyGestureDetector around it.
//
// Properties (design units): boxHeight (-1 = its content's), padding (-1 = 0, else on every
// side), margin (the same), alignment (Qt.AlignCenter by default; Qt.AlignLeft …).
Item {
    id: root
    default property alias content: holder.data
    property real boxHeight: -1
    property real padding: -1
    property real margin: -1
    property int alignment: Qt.AlignCenter

    readonly property real _p: padding >= 0 ? MyScreen.u(padding) : 0
    readonly property real _m: margin >= 0 ? MyScreen.u(margin) : 0

    width: parent ? parent.width : implicitWidth
    implicitWidth: holder.childrenRect.width + 2 * (_p + _m)
    implicitHeight: (boxHeight >= 0 ? MyScreen.u(boxHeight) : holder.childrenRect.height + 2 * _p) + 2 * _m

    Rectangle {
        anchors.fill: parent
        anchors.margins: root._m
        radius: MyScreen.u(50)
        color: MyKitTheme.theme.contentDecoration.btnBackgroundColor
        opacity: MyKitTheme.hasBackgroundImg ? 0.7 : 1
    }
    Item {
        anchors.fill: parent
        anchors.margins: root._m + root._p
        Item {
            id: holder
            width: childrenRect.width
            height: childrenRect.height
            x: root.alignment & Qt.AlignLeft ? 0 : root.alignment & Qt.AlignRight ? parent.width - width : (parent.width - width) / 2
            y: root.alignment & Qt.AlignTop ? 0 : root.alignment & Qt.AlignBottom ? parent.height - height : (parent.height - height) / 2
        }
    }
}
