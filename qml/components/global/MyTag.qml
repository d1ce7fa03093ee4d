import QtQuick

// A small tag: white secondary text (34 sp unless given), one line, centred, on a box with
// 12-unit corners in the custom set's tagBackgroundColor (0xFF66CCFF without one), 10 units of
// gap left and right and 5 above and below; 7 units of margin on the right unless a margin is
// given. With leadSvg, a white svg icon 30 units high before the text, followed by a 7-unit gap
// only when there is text.
//
// Properties: text, tagWidth (design units, 0 = its content's), margin (design units on every
// side, -1 = 7 on the right only), fontSize (sp, 0 = 34), leadSvg (icon name, "" none).
Item {
    id: root
    property string text
    property real tagWidth: 0
    property real margin: -1
    property real fontSize: 0
    property string leadSvg

    readonly property real _ml: margin >= 0 ? MyScreen.u(margin) : 0
    readonly property real _mr: margin >= 0 ? MyScreen.u(margin) : MyScreen.u(7)
    readonly property real _mv: margin >= 0 ? MyScreen.u(margin) : 0

    implicitWidth: box.width + _ml + _mr
    implicitHeight: box.height + 2 * _mv

    Rectangle {
        id: box
        x: root._ml
        y: root._mv
        width: root.tagWidth > 0 ? MyScreen.u(root.tagWidth) : row.width + MyScreen.u(20)
        height: row.height + MyScreen.u(10)
        radius: MyScreen.u(12)
        color: MyKitTheme.colorOr("tagBackgroundColor", "#ff66ccff")
        Row {
            id: row
            anchors.centerIn: parent
            spacing: root.text !== "" ? MyScreen.u(7) : 0
            MySvg {
                visible: root.leadSvg !== ""
                name: root.leadSvg
                size: 30
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            MyTextCross {
                visible: root.text !== ""
                text: root.text
                color: "white"
                fontSize: root.fontSize > 0 ? root.fontSize : 34
                maxLines: 1
                horizontalAlignment: Text.AlignHCenter
                width: root.tagWidth > 0 ? Math.min(implicitWidth, MyScreen.u(root.tagWidth - 20) - (root.leadSvg !== "" ? MyScreen.u(37) : 0)) : implicitWidth
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
