import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// One cell of the grid layout: a square area with the leading view and, at its top-right corner,
// a box with the actions and the check box; then the info view and the tag. Taps as a row's.
Item {
    id: cell
    objectName: "myGridCell"

    required property var item
    required property int index
    required property bool checked
    required property bool selected
    property var base

    readonly property var ctrl: base.ctrl
    readonly property bool editing: base.listStore ? base.listStore.isEditing : false
    readonly property real u: MyScreen.factor
    readonly property bool animated: (MyListEnv.animatedLevel >= 30)

    width: GridView.view ? GridView.view.cellWidth : base.cellWidth
    height: GridView.view ? GridView.view.cellHeight : base.cellHeight

    // The cell without the gap to its neighbours.
    Item {
        id: box
        width: cell.base.cellWidth
        height: cell.base.cellHeight

        property real sidePad: cell.selected ? 40 * cell.u : 0
        property real bottomPad: cell.selected ? 10 * cell.u : 0
        Behavior on sidePad { enabled: cell.animated; NumberAnimation { duration: 200 } }

        MyBoxDecoration {
            anchors.fill: parent
            decoration: ThemeStore.mytheme.gridBoxItemDecoration(cell.selected, cell.u)
        }
        MouseArea {
            anchors.fill: parent
            enabled: cell.editing || cell.ctrl.hasItemTap || cell.ctrl.hasLongPress
            cursorShape: Qt.PointingHandCursor
            onClicked: cell.ctrl.itemTap(cell.index)
            onPressAndHold: cell.ctrl.itemLongPress(cell.index)
        }

        Column {
            x: box.sidePad
            y: box.sidePad
            width: box.width - 2 * box.sidePad
            Item {
                id: square
                width: parent.width
                height: width
                // The leading view takes the square's size.
                MyListSlot {
                    anchors.centerIn: parent
                    fitWidth: square.width
                    fitHeight: square.height
                    sourceComponent: cell.base.itemLeading
                    rowItem: cell.item; rowIndex: cell.index; rowSelected: cell.selected; rowChecked: cell.checked
                    rowEditing: cell.editing; rowGrid: true
                }
                // The box at the top-right corner, around the actions and the check box; shown
                // while one of them is. An actions view that hides itself (a list whose action
                // belongs to edit mode, outside it) counts as no actions. The box lies behind the
                // row rather than holding it, so that the actions' own visibility is what it reads.
                Rectangle {
                    id: corner
                    objectName: "cellCorner"
                    readonly property bool actionsShown: actions.item !== null && actions.item.visible
                    visible: actionsShown || check.visible
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.rightMargin: 30 * cell.u
                    anchors.topMargin: 30 * cell.u
                    radius: 30 * cell.u
                    color: Qt.rgba(ThemeStore.mytheme.backgroundColor.r, ThemeStore.mytheme.backgroundColor.g,
                                   ThemeStore.mytheme.backgroundColor.b, 0.3)
                    width: cornerRow.implicitWidth + 40 * cell.u
                    height: cornerRow.implicitHeight + 20 * cell.u
                }
                Row {
                    id: cornerRow
                    anchors.centerIn: corner
                    MyListSlot {
                        id: actions
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: cell.base.itemActions
                        rowItem: cell.item; rowIndex: cell.index; rowSelected: cell.selected; rowChecked: cell.checked
                        rowEditing: cell.editing; rowGrid: true
                    }
                    MyBtn {
                        id: check
                        objectName: "cellCheck"
                        visible: cell.ctrl.showCheck
                        shadow: false
                        svgName: cell.checked ? "checkRect_l" : "checkRect_d"
                        tap: () => cell.ctrl.itemCheck(cell.index)
                    }
                }
            }
            MyListSlot {
                width: parent.width
                sourceComponent: cell.base.itemInfo
                rowItem: cell.item; rowIndex: cell.index; rowSelected: cell.selected; rowChecked: cell.checked
                rowEditing: cell.editing; rowGrid: true
            }
            MyListSlot {
                sourceComponent: cell.base.itemTags
                rowItem: cell.item; rowIndex: cell.index; rowSelected: cell.selected; rowChecked: cell.checked
                rowEditing: cell.editing; rowGrid: true
            }
        }
    }
}
