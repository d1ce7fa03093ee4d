import QtQuick

// A rounded settings block with a title: on the theme's block colour (at 0.7 opacity when the
// page has a background picture), corners curved by 50 units; inside, left-aligned, the title as
// an inner-line title (60 sp, 20 units of line gap, preceded by the titleSvgImg picture when
// given, indented 20 units), then — with a description — the spacer and the description
// (secondary text, never cut), then the spacer and the content.
//
// Properties (design units; -1 = unbounded / its content's): title, description ("" none),
// titleSvgImg ("" none), spacer (a Component; default a 50-unit gap), blockWidth, blockHeight,
// padding (default 50 on every side), margin ({left, top, right, bottom}; default 50 left and
// right, 20 above and below). The content is the default property.
Item {
    id: root
    default property alias content: holder.data
    property string title
    property string description
    property string titleSvgImg
    property Component spacer: Component { Item { width: 1; height: MyScreen.u(50) } }
    property real blockWidth: -1
    property real blockHeight: -1
    property real padding: 50
    property var margin: ({ left: 50, top: 20, right: 50, bottom: 20 })

    readonly property real _p: MyScreen.u(padding)

    width: blockWidth >= 0 ? MyScreen.u(blockWidth) + MyScreen.u(margin.left + margin.right) : (parent ? parent.width : implicitWidth)
    implicitWidth: column.implicitWidth + 2 * _p + MyScreen.u(margin.left + margin.right)
    implicitHeight: (blockHeight >= 0 ? MyScreen.u(blockHeight) : column.height + 2 * _p) + MyScreen.u(margin.top + margin.bottom)

    Rectangle {
        id: box
        x: MyScreen.u(root.margin.left)
        y: MyScreen.u(root.margin.top)
        width: root.width - MyScreen.u(root.margin.left + root.margin.right)
        height: root.height - MyScreen.u(root.margin.top + root.margin.bottom)
        radius: MyScreen.u(50)
        color: MyKitTheme.theme.contentDecoration.blockBackgroundColor
        opacity: MyKitTheme.hasBackgroundImg ? 0.7 : 1
    }
    Column {
        id: column
        x: box.x + root._p
        y: box.y + root._p
        width: box.width - 2 * root._p
        MyTextInnerLine {
            objectName: "blockTitle"
            x: MyScreen.u(20)
            width: parent.width - MyScreen.u(40)
            text: root.title
            fontSize: 60
            svgImg: root.titleSvgImg
        }
        Loader { active: root.description !== ""; sourceComponent: root.spacer }
        MyTextCross {
            objectName: "blockDescription"
            visible: root.description !== ""
            width: parent.width
            text: root.description
            horizontalAlignment: Text.AlignLeft
        }
        Loader { sourceComponent: root.spacer }
        Item {
            id: holder
            width: parent.width
            height: childrenRect.height
        }
    }
}
