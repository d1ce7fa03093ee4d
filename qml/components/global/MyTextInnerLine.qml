import QtQuick

// A title over a painted band: one line of main text in the title colour, and behind it a
// straight band across the full width, 40 units thick with round ends, its middle 16 units
// above the bottom edge, in 0x4CA3B4CE. An optional svg picture (70 units high) stands before
// the text. Left-aligned text sits at the left centre, any other alignment in the centre.
//
// Properties: text, fontSize (sp, default 60), gap (design units; half on each side, default 0),
// alignment (Text.AlignLeft / AlignHCenter …, default AlignLeft), svgImg (picture name, "" none).
Item {
    id: root
    property string text
    property real fontSize: 60
    property real gap: 0
    property int alignment: Text.AlignLeft
    property string svgImg

    implicitWidth: row.width + MyScreen.u(gap)
    implicitHeight: Math.max(row.height, MyScreen.u(56))

    Rectangle {
        width: root.width
        height: MyScreen.u(40)
        radius: height / 2
        // 16 units above the bottom of the content; a frame that makes the item taller (a sheet's
        // padded title, a page's title row) centres the content, and the band stays under it.
        y: (root.height + root.implicitHeight) / 2 - MyScreen.u(16) - height / 2
        color: "#4ca3b4ce"
    }
    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: root.alignment === Text.AlignLeft ? MyScreen.u(root.gap) / 2 : (root.width - width) / 2
        spacing: MyScreen.u(10)
        MySvgImage {
            visible: root.svgImg !== ""
            name: root.svgImg
            size: 70
            anchors.verticalCenter: parent.verticalCenter
        }
        MyTextMain {
            text: root.text
            fontSize: root.fontSize
            maxLines: 1
            color: MyKitTheme.theme.textTitleColor
            width: Math.min(implicitWidth, root.width - MyScreen.u(root.gap) - (root.svgImg !== "" ? MyScreen.u(80) : 0))
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
