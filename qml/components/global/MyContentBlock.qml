import QtQuick

// A box around a row or column with an inner gap (50 units above and below, none at the sides
// unless given) and a margin; it draws no background.
//
// Properties (design units, -1 = not given): blockWidth, blockHeight, padding (a {left, top,
// right, bottom} object or null), margin (the same or null). The content is the default property.
Item {
    id: root
    default property alias content: holder.data
    property real blockWidth: -1
    property real blockHeight: -1
    property var padding: null
    property var margin: null

    readonly property var _p: padding || { left: 0, top: 50, right: 0, bottom: 50 }
    readonly property var _m: margin || { left: 0, top: 0, right: 0, bottom: 0 }

    implicitWidth: (blockWidth >= 0 ? MyScreen.u(blockWidth) : holder.childrenRect.width + MyScreen.u(_p.left + _p.right))
                   + MyScreen.u(_m.left + _m.right)
    implicitHeight: (blockHeight >= 0 ? MyScreen.u(blockHeight) : holder.childrenRect.height + MyScreen.u(_p.top + _p.bottom))
                    + MyScreen.u(_m.top + _m.bottom)

    Item {
        id: holder
        x: MyScreen.u(root._m.left + root._p.left)
        y: MyScreen.u(root._m.top + root._p.top)
        width: root.width - MyScreen.u(root._m.left + root._m.right + root._p.left + root._p.right)
        height: root.height - MyScreen.u(root._m.top + root._m.bottom + root._p.top + root._p.bottom)
    }
}
