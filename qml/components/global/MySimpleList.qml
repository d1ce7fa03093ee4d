import QtQuick
import Tesselo.View

// A vertical list of rows over a MySimpleListController; every row is built at once. A row, left
// to right: a 120-unit slot with the lead view (only when leadComponent is set and hasLead says
// so for the row), a 10-unit gap, the content view (all remaining width), the right view. A row
// is at least 200 units high and grows with its content; a tap anywhere on it, empty parts
// included, calls `tap(controller, item, index)`, and the mouse shows the click cursor over
// every row.
//
// The three components' items find parent.rowItem and parent.rowIndex.
// Properties: controller (required), tap (function or null), leadComponent, hasLead
// (function(item, index) → bool; default: always), contentComponent, rightComponent, padding
// ({left, top, right, bottom} in design units, default 0), scrolls (default false: as high as
// its rows (shrink-wrapped) and never scrolls itself), bounce (default true).
Flickable {
    id: root
    required property MySimpleListController controller
    property var tap: null
    property Component leadComponent: null
    property var hasLead: null
    property Component contentComponent: null
    property Component rightComponent: null
    property var padding: null
    property bool scrolls: false
    property bool bounce: true

    readonly property var _p: padding || { left: 0, top: 0, right: 0, bottom: 0 }
    readonly property alias rows: column

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.height + MyScreen.u(_p.top + _p.bottom)
    contentHeight: implicitHeight
    contentWidth: width
    interactive: scrolls
    clip: scrolls
    boundsBehavior: bounce ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds

    Component.onCompleted: controller.attach()

    Column {
        id: column
        x: MyScreen.u(root._p.left)
        y: MyScreen.u(root._p.top)
        width: root.width - MyScreen.u(root._p.left + root._p.right)
        Repeater {
            model: root.controller
            delegate: Item {
                id: row
                objectName: "row" + index
                required property int index
                required property var item
                readonly property bool leadShown: root.leadComponent !== null && (!root.hasLead || root.hasLead(item, index))
                width: column.width
                height: Math.max(MyScreen.u(200), content.height, lead.height, right.height)

                MouseArea {
                    objectName: "rowTap"
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (root.tap) root.tap(root.controller, row.item, row.index)
                }
                Loader {
                    id: lead
                    objectName: "rowLead"
                    readonly property var rowItem: row.item
                    readonly property int rowIndex: row.index
                    active: row.leadShown
                    visible: active
                    width: active ? MyScreen.u(120) : 0
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: root.leadComponent
                }
                Loader {
                    id: content
                    objectName: "rowContent"
                    readonly property var rowItem: row.item
                    readonly property int rowIndex: row.index
                    x: lead.width + MyScreen.u(10)
                    width: row.width - x - right.width
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: root.contentComponent
                }
                Loader {
                    id: right
                    objectName: "rowRight"
                    readonly property var rowItem: row.item
                    readonly property int rowIndex: row.index
                    x: row.width - width
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: root.rightComponent
                }
            }
        }
    }
}
