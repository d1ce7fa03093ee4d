import QtQuick
import Tesselo.Components

// A scrolling column with pull to refresh (the profile page's panes): pulled down past 150 units
// and let go, it runs `refresh` (a function giving a promise-like of a bool) unless one runs,
// showing the kit's refresh indicator while it runs and a check or cross for its result.
//
// Properties: refresh (function or null), the content (default property, a column's children).
Flickable {
    id: flick
    property var refresh: null
    default property alias content: column.data
    readonly property real pullMark: MyScreen.u(150)
    readonly property real pull: refresh ? Math.max(0, -contentY / pullMark) : 0
    property bool running: false
    property int result: -1

    contentHeight: column.height + MyScreen.u(60)
    boundsBehavior: Flickable.DragAndOvershootBounds
    flickableDirection: Flickable.VerticalFlick
    clip: true

    onDragEnded: {
        if (!flick.refresh || flick.running || flick.pull < 1)
            return
        flick.running = true
        flick.refresh().then(ok => {
            flick.running = false
            flick.result = ok === true ? 1 : 0
        })
    }

    Column {
        id: column
        width: flick.width
    }
    MyListRefreshHeader {
        objectName: "refreshHeader"
        parent: flick
        z: 3
        width: MyScreen.u(70)
        height: width
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.min(1, flick.pull) * flick.pullMark * 0.6
        pull: Math.min(1, flick.pull)
        running: flick.running
        result: flick.result
        onResultShown: flick.result = -1
    }
}
