import QtQuick

// A count tag: main text (36 sp unless given), one line, centred, on a box with 20-unit corners
// in the theme's backgroundColorCross, 15 units of gap left and right and 7 above and below.
//
// Properties: text, tagWidth (design units, 0 = its content's), margin (design units, default
// 0), fontSize (sp, 0 = 36).
Item {
    id: root
    property string text
    property real tagWidth: 0
    property real margin: 0
    property real fontSize: 0

    implicitWidth: box.width + 2 * MyScreen.u(margin)
    implicitHeight: box.height + 2 * MyScreen.u(margin)

    Rectangle {
        id: box
        x: MyScreen.u(root.margin)
        y: MyScreen.u(root.margin)
        width: root.tagWidth > 0 ? MyScreen.u(root.tagWidth) : label.implicitWidth + MyScreen.u(30)
        height: label.implicitHeight + MyScreen.u(14)
        radius: MyScreen.u(20)
        color: MyKitTheme.theme.backgroundColorCross
        MyTextMain {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - MyScreen.u(30))
            text: root.text
            fontSize: root.fontSize > 0 ? root.fontSize : 36
            maxLines: 1
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
