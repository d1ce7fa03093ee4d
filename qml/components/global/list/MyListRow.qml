import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// One row of the list layout: leading view, info (the rest of the width), tag, actions, the check
// box in edit mode and the drag handle's place. Selected rows (the playing song; never in edit
// mode) get the theme's selected decoration and their own padding; a tap in edit mode toggles the
// check, outside it runs the list's tap; a long press runs the list's long press.
Item {
    id: row
    objectName: "myListRow"

    required property var item
    required property int index
    required property bool checked
    required property bool selected
    property var base

    readonly property var ctrl: base.ctrl
    readonly property bool editing: base.listStore ? base.listStore.isEditing : false
    readonly property bool fixed: base.rowsFixed
    readonly property real u: MyScreen.factor
    readonly property bool animated: (MyListEnv.animatedLevel >= 30)

    // A row outside a list view (the copy of a dragged row) is as wide as what holds it: the row
    // has no width of its own, and at none its info would get less than nothing.
    width: ListView.view ? ListView.view.width : (parent ? parent.width : 0)
    height: fixed ? base.rowHeight : content.implicitHeight + topPad + bottomPad
    opacity: base.dragFrom === index ? 0 : 1

    property real topPad: selected ? 10 * u : (fixed ? 20 * u : 60 * u)
    property real bottomPad: topPad
    property real leftPad: selected ? 20 * u : 0
    Behavior on topPad { enabled: row.animated; NumberAnimation { duration: 200 } }
    Behavior on leftPad { enabled: row.animated; NumberAnimation { duration: 200 } }

    function focusHandle() {
        if (handle.item)
            handle.item.forceActiveFocus()
    }

    MyBoxDecoration {
        anchors.fill: parent
        decoration: ThemeStore.mytheme.listBoxItemDecoration(row.selected, row.height, row.u)
    }

    MouseArea {
        anchors.fill: parent
        enabled: row.editing || row.ctrl.hasItemTap || row.ctrl.hasLongPress
        cursorShape: Qt.PointingHandCursor
        onClicked: row.ctrl.itemTap(row.index)
        onPressAndHold: row.ctrl.itemLongPress(row.index)
    }

    Row {
        id: content
        x: row.leftPad
        y: row.topPad
        width: row.width - row.leftPad
        height: row.fixed ? row.height - row.topPad - row.bottomPad : implicitHeight

        MyListSlot {
            id: leading
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: row.base.itemLeading
            rowItem: row.item; rowIndex: row.index; rowSelected: row.selected; rowChecked: row.checked; rowEditing: row.editing
        }
        MyListSlot {
            id: info
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - leading.width - tag.width - actions.width - check.width - handle.width
            sourceComponent: row.base.itemInfo
            rowItem: row.item; rowIndex: row.index; rowSelected: row.selected; rowChecked: row.checked; rowEditing: row.editing
        }
        MyListSlot {
            id: tag
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: row.base.itemTags
            rowItem: row.item; rowIndex: row.index; rowSelected: row.selected; rowChecked: row.checked; rowEditing: row.editing
        }
        MyListSlot {
            id: actions
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: row.base.itemActions
            rowItem: row.item; rowIndex: row.index; rowSelected: row.selected; rowChecked: row.checked; rowEditing: row.editing
        }
        // The check box and the drag handle exist only while they show (edit mode).
        Loader {
            id: check
            anchors.verticalCenter: parent.verticalCenter
            active: row.ctrl.showCheck
            visible: active
            sourceComponent: MyBtn {
                objectName: "rowCheck"
                shadow: false
                svgName: row.checked ? "checkRect_l" : "checkRect_d"
                tap: () => row.ctrl.itemCheck(row.index)
            }
        }
        // The drag handle (dragged through the list's handle column; moved by keys when focused).
        Loader {
            id: handle
            anchors.verticalCenter: parent.verticalCenter
            active: row.ctrl.showDrag
            visible: active
            sourceComponent: Item {
                objectName: "rowHandle"
                width: row.base.simpleBtnSize
                height: row.base.simpleBtnSize
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "拖动排序"
                Rectangle {
                    anchors.fill: parent
                    radius: width / 6
                    color: "transparent"
                    border.width: parent.activeFocus ? 2 : 0
                    border.color: ThemeStore.mytheme.primaryColor
                }
                MySvg {
                    anchors.centerIn: parent
                    name: "sort"
                    size: 64
                    color: ThemeStore.mytheme.btnContentColor
                }
                // The four moves of the reorderable list by keys: up, down, to the start, to the
                // end. The keys are the handle's even where a move cannot go (the list would move
                // its current row instead).
                Keys.onPressed: event => {
                    const n = row.base.listStore.count
                    let to = -1
                    if (event.key === Qt.Key_Up) to = row.index > 0 ? row.index - 1 : -1
                    else if (event.key === Qt.Key_Down) to = row.index < n - 1 ? row.index + 2 : -1
                    else if (event.key === Qt.Key_Home) to = row.index > 0 ? 0 : -1
                    else if (event.key === Qt.Key_End) to = row.index < n - 1 ? n : -1
                    else return
                    event.accepted = true
                    if (to >= 0)
                        row.base.keyMove(row.index, to)
                }
            }
        }
    }
}
