import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The "更多" sheet of a list (a popup of the navigator): the rows of the list's menu controller as
// settings rows, the jump strip as a row of number buttons that scrolls sideways. A row's tap
// runs it (rows close the sheet themselves); a tap outside closes it.
Item {
    id: sheet
    objectName: "myListMenu"
    anchors.fill: parent

    property string title
    property var list: null
    readonly property var menu: list && list.store ? list.store.menuController : null
    readonly property real u: MyScreen.factor

    Rectangle {
        anchors.fill: parent
        color: ThemeStore.mytheme.dialogBarrierColor
        MouseArea { anchors.fill: parent; onClicked: MyRoute.back() }
    }
    Rectangle {
        id: panel
        anchors.bottom: parent.bottom
        width: parent.width
        height: Math.min(parent.height * 0.9, header.height + rows.contentHeight + 60 * sheet.u)
        radius: 40 * sheet.u
        color: ThemeStore.mytheme.dialogBackgroundColor
        MouseArea { anchors.fill: parent }
        Text {
            id: header
            objectName: "menuTitle"
            width: parent.width
            height: 130 * sheet.u
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: sheet.title
            color: ThemeStore.mytheme.textTitleColor
            font.pixelSize: 46 * sheet.u
            font.bold: true
        }
        ListView {
            id: rows
            objectName: "menuRows"
            y: header.height
            x: 40 * sheet.u
            width: parent.width - 80 * sheet.u
            height: parent.height - header.height - 30 * sheet.u
            clip: true
            model: sheet.menu
            delegate: Item {
                id: row
                required property int index
                required property string rowId
                required property string title
                required property string subtitle
                required property string svgName
                required property string svgImg
                required property bool emphasis
                required property bool pointRight
                required property bool hasTap
                required property var jumpTargets
                readonly property bool jump: rowId === "jump"
                objectName: "menuRow_" + rowId
                width: ListView.view.width
                height: (jump ? 200 : 150) * sheet.u
                MouseArea {
                    anchors.fill: parent
                    enabled: row.hasTap
                    cursorShape: Qt.PointingHandCursor
                    onClicked: sheet.menu.tap(row.index)
                }
                Image {
                    id: leadIcon
                    anchors.verticalCenter: parent.verticalCenter
                    width: 70 * sheet.u
                    height: width
                    sourceSize: Qt.size(width, height)
                    source: row.svgImg !== "" ? MyImageKit.svgImageUrl(row.svgImg)
                                              : (row.svgName !== "" ? MyImageKit.svgUrl(row.svgName, ThemeStore.mytheme.textMainColor) : "")
                }
                Column {
                    anchors.left: leadIcon.right
                    anchors.leftMargin: 30 * sheet.u
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.jump ? (row.width - 100 * sheet.u) / 3 : row.width - 200 * sheet.u
                    Text {
                        width: parent.width
                        text: row.title
                        color: row.emphasis ? ThemeStore.mytheme.textMainColor : ThemeStore.mytheme.textCrossColor
                        font.pixelSize: 40 * sheet.u
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        visible: row.subtitle !== ""
                        text: row.subtitle
                        color: ThemeStore.mytheme.textCrossColor
                        font.pixelSize: 30 * sheet.u
                        elide: Text.ElideRight
                    }
                }
                Text {
                    visible: row.pointRight
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "›"
                    color: ThemeStore.mytheme.textCrossColor
                    font.pixelSize: 60 * sheet.u
                }
                // The jump strip: two shares of the row, scrolling sideways.
                ListView {
                    objectName: "jumpStrip"
                    visible: row.jump
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.jump ? (row.width - 100 * sheet.u) * 2 / 3 : 0
                    height: 200 * sheet.u
                    orientation: ListView.Horizontal
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    clip: true
                    model: row.jump ? row.jumpTargets : []
                    delegate: Item {
                        required property var modelData
                        objectName: "jump_" + modelData
                        width: label.implicitWidth + 60 * sheet.u + 60 * sheet.u
                        height: ListView.view.height
                        MyBoxDecoration {
                            x: 30 * sheet.u
                            y: 50 * sheet.u
                            width: parent.width - 60 * sheet.u
                            height: 100 * sheet.u
                            decoration: ThemeStore.mytheme.btnDecoration(height, width, false, false, sheet.u)
                        }
                        Text {
                            id: label
                            anchors.centerIn: parent
                            text: modelData
                            color: ThemeStore.mytheme.btnContentColor
                            font.pixelSize: 36 * sheet.u
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: sheet.menu.jump(row.index, modelData)
                        }
                    }
                }
            }
        }
    }
}
