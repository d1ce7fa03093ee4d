import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The control bar of a full list: scroll to top, the focus control, the count tag, the list's own
// controls (`content`), the edit group (edit open; in edit mode save, cancel, add, remove and check
// all) and the menu, 120 units high. Controls follow their hook's state: Hide leaves one out,
// Disable shows it without action.
Item {
    id: bar
    objectName: "myListBar"

    property var ctrl: null
    readonly property var store: ctrl ? ctrl.store : null
    property Component content: null

    readonly property real u: MyScreen.factor
    readonly property bool editing: store ? store.isEditing : false
    readonly property real btn: 100   // design units

    function shown(state) { return state !== MyListCtrlBtnState.Hide }
    function acts(state) { return state === MyListCtrlBtnState.Show }

    implicitHeight: 120 * u

    Row {
        id: left
        x: 30 * bar.u
        height: parent.height
        spacing: 10 * bar.u
        MyBtn {
            objectName: "btnScrollToTop"
            anchors.verticalCenter: parent.verticalCenter
            shadow: false
            size: bar.btn
            svgImg: "up"
            tap: () => bar.ctrl.tapScrollToTop()
        }
        MyBtn {
            objectName: "btnFocus"
            anchors.verticalCenter: parent.verticalCenter
            visible: !!bar.ctrl && bar.shown(bar.ctrl.positionTapState)
            shadow: false
            size: bar.btn
            svgImg: "focus"
            tap: bar.ctrl && bar.acts(bar.ctrl.positionTapState) ? () => bar.ctrl.tapPosition() : null
        }
        MyTagContent {
            objectName: "countTag"
            anchors.verticalCenter: parent.verticalCenter
            visible: !!bar.ctrl && bar.ctrl.showBtnTipCount
            text: bar.ctrl ? bar.ctrl.countText : ""
        }
    }

    Loader {
        id: middle
        objectName: "barContent"
        anchors.left: left.right
        anchors.leftMargin: 10 * bar.u
        anchors.right: right.left
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: bar.content
    }

    Row {
        id: right
        anchors.right: parent.right
        anchors.rightMargin: 50 * bar.u   // 30 of padding and a 20-unit gap after the menu
        height: parent.height
        spacing: 10 * bar.u

        // The edit group: it fades in over 300 ms when the animation level reaches Medium.
        Row {
            id: normalGroup
            anchors.verticalCenter: parent.verticalCenter
            visible: !bar.editing
            opacity: 1
            spacing: 10 * bar.u
            MyBtn {
                objectName: "btnEditOpen"
                visible: !!bar.ctrl && bar.shown(bar.ctrl.editOpenState)
                shadow: false
                size: bar.btn
                svgImg: "multi"
                tap: bar.ctrl && bar.acts(bar.ctrl.editOpenState) ? () => bar.ctrl.tapEditOpen() : null
            }
            onVisibleChanged: if (visible) fadeIn.restartFor(normalGroup)
        }
        // Made only in edit mode.
        Loader {
            id: editGroup
            anchors.verticalCenter: parent.verticalCenter
            active: bar.editing
            visible: active
            onLoaded: fadeIn.restartFor(item)
            sourceComponent: Row {
            spacing: 10 * bar.u
            // Save: loading while its action runs; raised and selected once the list changed.
            MyBtn {
                objectName: "btnSave"
                visible: !!bar.ctrl && bar.shown(bar.ctrl.editSaveState)
                shadow: !!bar.store && bar.store.isChange
                selected: !!bar.store && bar.store.isChange
                size: bar.btn
                svgName: "right"
                asyncTap: bar.ctrl && bar.acts(bar.ctrl.editSaveState)
                          ? () => new Promise((done, fail) => bar.ctrl.tapEditSave().then(done, fail)) : null
            }
            MyBtn {
                objectName: "btnCancel"
                visible: !!bar.ctrl && bar.shown(bar.ctrl.editCancelState)
                shadow: !!bar.store && bar.store.isChange
                selected: !!bar.store && bar.store.isChange
                size: bar.btn
                svgName: "cancel"
                tap: bar.ctrl && bar.acts(bar.ctrl.editCancelState) ? () => bar.ctrl.tapEditCancel() : null
            }
            MyBtn {
                objectName: "btnAdd"
                visible: !!bar.ctrl && bar.shown(bar.ctrl.addTapState)
                shadow: false
                size: bar.btn
                svgName: "addtion"
                tap: bar.ctrl && bar.acts(bar.ctrl.addTapState) ? () => bar.ctrl.tapAdd() : null
            }
            MyBtn {
                objectName: "btnRemove"
                visible: !!bar.ctrl && bar.shown(bar.ctrl.removeDoState)
                shadow: false
                size: bar.btn
                svgName: "subtract"
                tap: bar.ctrl && bar.acts(bar.ctrl.removeDoState) ? () => bar.ctrl.tapRemove() : null
            }
            MyBtn {
                objectName: "btnCheckAll"
                visible: !!bar.ctrl && bar.ctrl.enableCheck
                shadow: false
                size: bar.btn
                svgName: bar.ctrl && bar.ctrl.allChecked ? "checkRect_l" : "checkRect_d"
                tap: () => bar.ctrl.tapCheckAll()
            }
            }
        }

        // The menu: turned a quarter turn clockwise in edit mode (200 ms).
        MyBtn {
            objectName: "btnMenu"
            anchors.verticalCenter: parent.verticalCenter
            shadow: false
            size: bar.btn
            svgName: "menu"
            rotation: bar.editing ? 90 : 0
            Behavior on rotation { enabled: (MyListEnv.animatedLevel >= 30); NumberAnimation { duration: 200 } }
            tap: () => bar.ctrl.tapMenu()
        }
    }

    // A 300-ms fade in of the group that appears (no fade out).
    NumberAnimation {
        id: fadeIn
        property: "opacity"
        from: 0; to: 1; duration: 300
        function restartFor(item) {
            if (!(MyListEnv.animatedLevel >= 30)) {
                item.opacity = 1
                return
            }
            stop()
            target = item
            start()
        }
    }
}
