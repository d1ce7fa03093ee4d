import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The snack bar MyPopup shows (MyPopup.snackBars.current): at the top of the window, floating,
// one at a time. A title line, a content line when there is content, an icon and the action button
// when given; 50 units of margin, 50 units of inner space at the sides and 25 above and below.
Item {
    id: layer
    readonly property var bar: MyPopup.snackBars.current
    readonly property var theme: ThemeStore.mytheme

    // How far down the bar reaches while it shows (0 when gone): the toast stays below it.
    readonly property real occupiedBottom: box.visible ? Math.max(0, box.y + box.height) : 0

    // The bar keeps its last texts while it slides out.
    property var shown: null
    onBarChanged: if (bar) shown = bar

    Rectangle {
        id: box
        objectName: "snackBar"
        readonly property bool up: layer.bar !== null
        x: (layer.width - width) / 2
        y: up ? MyScreen.u(50) : -height - MyScreen.u(10)
        width: Math.min(layer.width - 2 * MyScreen.u(50), row.implicitWidth + 2 * MyScreen.u(50))
        height: row.implicitHeight + 2 * MyScreen.u(25)
        radius: MyScreen.u(30)
        color: layer.theme.dialogBackgroundColor
        border.color: layer.theme.borderColor
        border.width: 1
        visible: up || yAnimation.running
        Behavior on y { NumberAnimation { id: yAnimation; duration: 250; easing.type: Easing.OutCubic } }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: MyScreen.u(30)
            // A user's avatar (the sign-in's snack bar), in a box of 120 units with corners of 25.
            MyUserIcon {
                objectName: "snackBarAvatar"
                visible: !!layer.shown && layer.shown.hasImage
                src: layer.shown && layer.shown.hasImage ? layer.shown.image : ""
                imageWidth: 120
                imageHeight: 120
                borderRadius: 25
                enableImageForegroundColor: false
                anchors.verticalCenter: parent.verticalCenter
            }
            MySvg {
                visible: !!layer.shown && layer.shown.icon !== "" && !layer.shown.hasImage
                name: layer.shown ? layer.shown.icon : ""
                size: 80
                color: layer.theme.btnSimpleContentColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(Math.max(titleText.implicitWidth, contentText.implicitWidth),
                                layer.width - 2 * MyScreen.u(100) - (action.visible ? action.width + row.spacing : 0))
                MyTextMain {
                    id: titleText
                    objectName: "snackBarTitle"
                    width: parent.width
                    text: layer.shown ? layer.shown.title : ""
                    fontSize: 45
                    maxLines: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                }
                MyTextCross {
                    id: contentText
                    objectName: "snackBarContent"
                    width: parent.width
                    visible: text !== ""
                    text: layer.shown ? layer.shown.content : ""
                    fontSize: 38
                    maxLines: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                }
            }
            MyBtn {
                id: action
                visible: !!layer.shown && layer.shown.hasButton
                anchors.verticalCenter: parent.verticalCenter
                size: 100
                svgName: layer.shown ? layer.shown.buttonSvg : ""
                text: layer.shown ? layer.shown.buttonText : ""
                shadow: false
                tap: () => { if (layer.bar) layer.bar.press() }
            }
        }
    }
}
