import QtQuick

// A rounded settings block without a title: `color` (else the theme's block colour, at 0.7
// opacity when the page has a background picture), corners curved by 50 units, full width.
//
// Properties (design units): blockHeight (-1 = its content's), padding (default 50 on every
// side), margin (default 50 on every side), color (unset = the theme's). The content is the
// default property.
Item {
    id: root
    default property alias content: holder.data
    property real blockHeight: -1
    property real padding: 50
    property real margin: 50
    property var color: undefined

    readonly property real _p: MyScreen.u(padding)
    readonly property real _m: MyScreen.u(margin)

    width: parent ? parent.width : implicitWidth
    implicitWidth: holder.childrenRect.width + 2 * (_p + _m)
    implicitHeight: (blockHeight >= 0 ? MyScreen.u(blockHeight) : holder.childrenRect.height + 2 * _p) + 2 * _m

    Rectangle {
        anchors.fill: parent
        anchors.margins: root._m
        radius: MyScreen.u(50)
        color: root.color !== undefined ? root.color : MyKitTheme.theme.contentDecoration.blockBackgroundColor
        opacity: root.color === undefined && MyKitTheme.hasBackgroundImg ? 0.7 : 1
    }
    Item {
        id: holder
        x: root._m + root._p
        y: root._m + root._p
        width: root.width - 2 * (root._m + root._p)
        height: childrenRect.height
    }
}
