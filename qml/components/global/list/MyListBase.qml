import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The body of every list of the kit: the rows of its store as a list or a grid, with the header,
// the empty view, the loading placeholders, pull-to-refresh, check boxes and, in edit mode, drag
// reordering by the handle (auto-scrolling near the edges) or by keys on a focused handle; with the
// fading edges when the user wants them. What a row shows comes from the components; what taps do
// comes from the controller (`ctrl`, a MyListCtrlBase) and its store.
//
// Components (each optional; see MyListSlot for what a built view may declare):
//   itemInfo, itemLeading, itemTags, itemActions   the parts of a row or cell
//   header                                         above the first row (list layout, empty view,
//                                                  placeholders)
//   empty                                          instead of "空空如也~"
//
// The view keeps the store's scroll controller attached while it is shown and carries out its
// scroll requests: the target row's top 100 units below the viewport's top, never past the end.
Item {
    id: listBase
    objectName: "myListBase"

    property var ctrl: null
    readonly property var listStore: ctrl ? ctrl.store : null

    property Component itemInfo: null
    property Component itemLeading: null
    property Component itemTags: null
    property Component itemActions: null
    property Component header: null
    property Component empty: null

    readonly property real u: MyScreen.factor
    readonly property bool rowsFixed: ctrl ? ctrl.isFixedSize : true
    readonly property bool shrinkWrap: ctrl ? ctrl.shrinkWrap : false
    readonly property real rowHeight: 220 * u
    readonly property real simpleBtnSize: 80 * u   // MyBtn.defSimpleBtnSize
    readonly property real gap: 50 * u
    readonly property bool showMask: !shrinkWrap && MyListEnv.isShowListMask
    readonly property real padSide: 50 * u
    readonly property real padEnd: showMask ? 100 * u : 50 * u
    readonly property bool isGrid: listStore ? listStore.isGrid : false
    readonly property int count: listStore ? listStore.count : 0

    // The grid: columns of at most about 600 units, 50 units apart, width to height 0.8.
    readonly property real innerWidth: Math.max(0, width - 2 * padSide)
    readonly property int columns: ctrl ? ctrl.gridColumnsFor(innerWidth / u) : 1
    readonly property real cellWidth: Math.max(1, (innerWidth - (columns - 1) * gap) / columns)
    readonly property real cellHeight: cellWidth / 0.8

    // Which body shows: placeholders, the empty view, the grid or the list.
    readonly property string mode: !listStore ? "none" : (listStore.isAllShimmer ? "shimmer" : (count === 0 ? "empty" : (isGrid ? "grid" : "list")))
    readonly property Flickable flick: rowsMode ? rowsBody.item : plainBody.item
    // The row being dragged (hidden in the list while its copy follows the pointer); -1 none.
    property int dragFrom: -1

    implicitHeight: shrinkWrap && flick ? flick.contentHeight + flick.topMargin + flick.bottomMargin : 0
    // Rows scrolled past an edge end there: above the list lie its control bar and the page's tab
    // row. The side padding keeps the rows' shadows inside. A list as long as its rows (shrinkWrap)
    // lies whole in its page and is not cut.
    clip: !shrinkWrap

    // Whether the list or grid is built a slice at a time between turns of the event loop (the
    // window's incubation) instead of at once: with its first screens of rows it costs tens of
    // milliseconds to build, which a list that fills itself from a long listing of a server would
    // take in the turn the listing came in. Set before the list is complete. While the rows are
    // being built, the placeholders (or the empty view) shown before them stay, and `flick` is
    // null.
    property bool asyncBodies: false
    readonly property bool rowsMode: mode === "grid" || mode === "list"
    // The placeholders or the empty view last shown, kept while asynchronous rows are built.
    property Component lastPlain: null

    // The bodies size themselves to the list (the loader takes their size): the placeholders or
    // the empty view, and the rows.
    Loader {
        id: plainBody
        active: !listBase.rowsMode || (listBase.asyncBodies && rowsBody.status !== Loader.Ready)
        sourceComponent: listBase.mode === "shimmer" ? shimmerBody : listBase.mode === "empty" ? emptyBody
                       : listBase.asyncBodies && listBase.rowsMode ? listBase.lastPlain : null
    }
    Loader {
        id: rowsBody
        asynchronous: listBase.asyncBodies
        visible: status === Loader.Ready
        sourceComponent: listBase.mode === "grid" ? gridBody : listBase.mode === "list" ? listBody : null
    }

    // ---- scrolling -------------------------------------------------------------------------

    function restY(f) { return f.originY - f.topMargin }
    function endY(f) { return Math.max(restY(f), f.originY + f.contentHeight + f.bottomMargin - f.height) }

    // Brings row `index` (or the end, for index == count) to 100 units below the top.
    function scrollToRow(index, animated, ms) {
        const f = listBase.flick
        if (!f || listBase.mode === "empty" || listBase.mode === "shimmer")
            return
        scrollAnimation.stop()
        const before = f.contentY
        let target
        if (index >= listBase.count) {
            f.positionViewAtEnd()
            target = endY(f)
        } else {
            f.positionViewAtIndex(index, ListView.Beginning)
            target = f.contentY - 100 * listBase.u
        }
        target = Math.max(restY(f), Math.min(endY(f), target))
        if (animated) {
            f.contentY = before
            scrollAnimation.from = before
            scrollAnimation.to = target
            scrollAnimation.duration = ms
            scrollAnimation.start()
        } else {
            f.contentY = target
        }
    }

    NumberAnimation {
        id: scrollAnimation
        target: listBase.flick
        property: "contentY"
        easing.type: Easing.InOutQuad
    }

    Connections {
        target: listBase.listStore ? listBase.listStore.scrollController : null
        function onScrollRequested(index, animated, ms) { listBase.scrollToRow(index, animated, ms) }
        function onOffsetRequested(px) {
            const f = listBase.flick
            if (!f || listBase.mode === "empty" || listBase.mode === "shimmer")
                return
            // The rows may have changed just before (a folder list going up): lay them out first,
            // or the end is that of the rows before.
            f.forceLayout()
            f.contentY = Math.max(listBase.restY(f), Math.min(listBase.endY(f), listBase.restY(f) + px))
        }
    }

    function attachScroll() {
        const sc = listBase.listStore ? listBase.listStore.scrollController : null
        if (!sc)
            return
        const on = (listBase.mode === "list" || listBase.mode === "grid") && listBase.visible && !!listBase.flick
        sc.attached = on
        sc.rowExtent = listBase.rowHeight
        if (on)
            sc.offset = listBase.flick.contentY - listBase.restY(listBase.flick)
    }
    onModeChanged: {
        if (mode === "shimmer")
            lastPlain = shimmerBody
        else if (mode === "empty")
            lastPlain = emptyBody
        Qt.callLater(attachScroll)
    }
    onVisibleChanged: attachScroll()
    onFlickChanged: attachScroll()
    Component.onDestruction: if (listBase.listStore) listBase.listStore.scrollController.attached = false

    Connections {
        target: listBase.flick
        ignoreUnknownSignals: true
        function onContentYChanged() {
            if (listBase.listStore && listBase.listStore.scrollController.attached)
                listBase.listStore.scrollController.offset = listBase.flick.contentY - listBase.restY(listBase.flick)
        }
        function onMovementEnded() {
            if (listBase.listStore && (listBase.mode === "list" || listBase.mode === "grid"))
                listBase.listStore.reportFirstShown(Math.max(0, listBase.flick.indexAt(1, listBase.flick.contentY + listBase.flick.topMargin + 1)))
        }
        // Pull-to-refresh: a release pulled past the mark, unless a refresh runs (guarded in C++).
        function onDragEnded() {
            if (!listBase.ctrl || !listBase.ctrl.hasReflush || listBase.pull < 1)
                return
            listBase.ctrl.reflush().then(result => {
                listBase.refreshResult = result === true ? 1 : (result === false ? 0 : -1)
            })
        }
    }

    // ---- pull-to-refresh -------------------------------------------------------------------

    readonly property real pullMark: 150 * u
    readonly property real pull: flick && ctrl && ctrl.hasReflush ? Math.max(0, (restY(flick) - flick.contentY) / pullMark) : 0

    // The result the indicator shows for a moment after a refresh: -1 none, 0 failed, 1 done.
    property int refreshResult: -1
    Loader {
        objectName: "refreshHeader"
        z: 3
        active: listBase.pull > 0 || (listBase.listStore && listBase.listStore.isReflush) || listBase.refreshResult >= 0
        visible: active
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.min(1, listBase.pull) * listBase.pullMark * 0.6
        sourceComponent: MyListRefreshHeader {
            width: 70 * listBase.u
            height: width
            pull: Math.min(1, listBase.pull)
            running: listBase.listStore ? listBase.listStore.isReflush : false
            result: listBase.refreshResult
            onResultShown: listBase.refreshResult = -1
        }
    }

    // ---- bodies ----------------------------------------------------------------------------

    Component {
        id: listBody
        ListView {
            id: list
            objectName: "mylist-list"
            model: listBase.listStore.model
            reuseItems: true
            cacheBuffer: Math.max(0, MyListEnv.viewHeight)
            boundsBehavior: Flickable.DragAndOvershootBounds
            interactive: !listBase.shrinkWrap
            // The side padding is the view's place, not margins, and the width never goes below
            // zero: a view that was ever narrower than nothing (or had side margins) settles its
            // horizontal position by an animation of seconds once it gets its width.
            x: listBase.padSide
            width: Math.max(0, listBase.width - 2 * listBase.padSide)
            height: listBase.height
            topMargin: listBase.header ? 0 : listBase.padEnd
            bottomMargin: listBase.padEnd
            header: listBase.header ? headerBlock : null
            delegate: MyListRow { base: listBase }
        }
    }

    Component {
        id: headerBlock
        Item {
            width: ListView.view ? ListView.view.width : 0
            height: headerLoader.height + listBase.padEnd
            Loader {
                id: headerLoader
                objectName: "listHeader"
                y: listBase.padEnd
                width: parent.width
                sourceComponent: listBase.header
            }
        }
    }

    Component {
        id: gridBody
        GridView {
            objectName: "mylist-grid"
            model: listBase.listStore.model
            reuseItems: true
            cacheBuffer: Math.max(0, MyListEnv.viewHeight)
            boundsBehavior: Flickable.DragAndOvershootBounds
            interactive: !listBase.shrinkWrap
            x: listBase.padSide
            width: listBase.columns * (listBase.cellWidth + listBase.gap) + 0.5
            height: listBase.height
            topMargin: listBase.padEnd
            bottomMargin: listBase.padEnd - listBase.gap
            cellWidth: listBase.cellWidth + listBase.gap
            cellHeight: listBase.cellHeight + listBase.gap
            delegate: MyGridCell { base: listBase }
        }
    }

    Component {
        id: emptyBody
        Flickable {
            objectName: "mylist-empty"
            width: listBase.width
            height: listBase.height
            boundsBehavior: Flickable.DragAndOvershootBounds
            interactive: !listBase.shrinkWrap
            topMargin: listBase.padEnd
            bottomMargin: listBase.padEnd
            contentWidth: width
            contentHeight: emptyColumn.height
            Column {
                id: emptyColumn
                x: listBase.padSide
                width: Math.max(0, parent.width - 2 * listBase.padSide)
                Loader {
                    objectName: "emptyHeader"
                    width: parent.width
                    sourceComponent: listBase.header
                }
                Loader {
                    objectName: "emptyView"
                    width: parent.width
                    sourceComponent: listBase.empty ? listBase.empty : defaultEmpty
                }
            }
        }
    }

    Component {
        id: defaultEmpty
        Item {
            height: 400 * listBase.u
            MyTextCross {
                objectName: "emptyText"
                anchors.centerIn: parent
                text: MyViewStr.texts.tip_lists_empty
                maxLines: 1
                elide: Text.ElideRight
            }
        }
    }

    Component {
        id: shimmerBody
        Flickable {
            objectName: "mylist-loading"
            width: listBase.width
            height: listBase.height
            boundsBehavior: Flickable.DragAndOvershootBounds
            interactive: !listBase.shrinkWrap
            topMargin: listBase.padEnd
            bottomMargin: listBase.padEnd
            contentWidth: width
            contentHeight: shimmerColumn.height
            Column {
                id: shimmerColumn
                x: listBase.padSide
                width: Math.max(0, parent.width - 2 * listBase.padSide)
                Loader {
                    width: parent.width
                    sourceComponent: listBase.header
                }
                MyShimmerList {
                    width: parent.width
                    height: rows * rowHeight
                    rows: 5
                    rowHeight: listBase.rowHeight
                }
            }
        }
    }

    // ---- drag by the handle ----------------------------------------------------------------

    // The handle column of the rows: pressing a handle starts a drag at once.
    MouseArea {
        id: handleColumn
        objectName: "handleColumn"
        z: 2
        enabled: listBase.mode === "list" && listBase.ctrl && listBase.ctrl.showDrag && !listBase.listStore.busy
        visible: enabled
        x: listBase.width - listBase.padSide - listBase.simpleBtnSize
        width: listBase.simpleBtnSize
        height: listBase.height
        preventStealing: true
        cursorShape: Qt.SizeVerCursor

        property real grabDy: 0
        property int target: -1

        function contentPoint(y) { return mapToItem(listBase.flick.contentItem, width / 2, y) }

        onPressed: mouse => {
            const p = contentPoint(mouse.y)
            const from = listBase.flick.indexAt(p.x, p.y)
            const row = from >= 0 ? listBase.flick.itemAtIndex(from) : null
            if (!row) {
                mouse.accepted = false
                return
            }
            const rowTop = row.mapToItem(listBase, 0, 0).y
            grabDy = mouse.y - rowTop
            dragCopy.show(from, rowTop)
            listBase.dragFrom = from
            target = from
        }
        onPositionChanged: mouse => {
            if (listBase.dragFrom < 0)
                return
            dragCopy.y = mouse.y - grabDy
            updateTarget()
        }
        onReleased: finish(true)
        onCanceled: finish(false)

        function updateTarget() {
            const p = mapToItem(listBase.flick.contentItem, width / 2, dragCopy.y + dragCopy.height / 2)
            let t = listBase.flick.indexAt(p.x, p.y)
            if (t < 0)
                t = p.y < listBase.flick.originY + listBase.rowHeight ? 0 : listBase.count - 1
            target = t
        }
        function finish(drop) {
            const from = listBase.dragFrom
            listBase.dragFrom = -1
            dragCopy.hide()
            if (drop && from >= 0 && target >= 0 && target !== from)
                listBase.ctrl.dragItem(from, target > from ? target + 1 : target)
            target = -1
        }

        // Near the top or bottom edge the list scrolls under the dragged row, faster nearer the edge.
        Timer {
            interval: 16
            repeat: true
            running: listBase.dragFrom >= 0
            onTriggered: {
                const f = listBase.flick
                const edge = listBase.rowHeight
                const y = dragCopy.y + dragCopy.height / 2
                let step = 0
                if (y < edge)
                    step = -(edge - y) / edge
                else if (y > listBase.height - edge)
                    step = (y - (listBase.height - edge)) / edge
                if (step === 0)
                    return
                f.contentY = Math.max(listBase.restY(f), Math.min(listBase.endY(f), f.contentY + step * 50 * listBase.u * 2))
                handleColumn.updateTarget()
            }
        }
    }

    // The dragged row's copy, drawn on the theme's background, following the pointer.
    Item {
        id: dragCopy
        objectName: "dragCopy"
        z: 4
        visible: false
        x: listBase.padSide
        width: listBase.width - 2 * listBase.padSide
        height: listBase.rowHeight
        property Item row: null

        function show(index, top) {
            hide()
            row = rowCopy.createObject(dragCopy, {
                base: listBase, item: listBase.listStore.itemAt(index), index: index,
                checked: listBase.listStore.isChecked(index), selected: false, opacity: 1
            })
            y = top
            visible = true
        }
        function hide() {
            visible = false
            if (row) {
                row.destroy()
                row = null
            }
        }
        Rectangle {
            anchors.fill: parent
            color: ThemeStore.mytheme.backgroundColor
        }
        Component { id: rowCopy; MyListRow {} }
    }

    // The drop place while dragging.
    Rectangle {
        objectName: "dropLine"
        z: 3
        visible: listBase.dragFrom >= 0 && handleColumn.target >= 0 && handleColumn.target !== listBase.dragFrom
        x: listBase.padSide
        width: listBase.width - 2 * listBase.padSide
        height: Math.max(2, 6 * listBase.u)
        color: ThemeStore.mytheme.primaryColor
        y: {
            if (!visible || !listBase.flick)
                return 0
            const row = listBase.flick.itemAtIndex(handleColumn.target)
            if (!row)
                return 0
            const top = row.mapToItem(listBase, 0, 0).y
            return handleColumn.target > listBase.dragFrom ? top + row.height : top
        }
    }

    // A move by keys on a focused handle, then the moved row kept in view.
    function keyMove(from, to) {
        if (!listBase.ctrl || !listBase.ctrl.dragItem(from, to))
            return
        const landed = to > from ? to - 1 : to
        listBase.flick.positionViewAtIndex(landed, ListView.Contain)
        // The focus stays with the moved row (its delegate may have been replaced).
        Qt.callLater(() => {
            const row = listBase.flick ? listBase.flick.itemAtIndex(landed) : null
            if (row)
                row.focusHandle()
        })
    }

    MyListMask {
        objectName: "listMask"
        anchors.fill: parent
        z: 1
        visible: listBase.showMask
    }
}
