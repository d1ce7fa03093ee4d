import QtQuick
import QtQuick.Window

// Resizing from the window's edges and corners: the window manager's own resize where it offers
// one, else the window follows the pointer. Off while the window is maximised or full screen.
Item {
    id: edges
    property Window window: Window.window
    property real grip: 6
    property real corner: 2 * grip
    readonly property bool active: window && window.visibility === Window.Windowed

    component Edge: MouseArea {
        id: edge
        property int edgeFlags
        property rect startGeometry
        property point pressAt
        property bool manual: false
        enabled: edges.active
        hoverEnabled: true
        onPressed: (mouse) => {
            manual = !edges.window.startSystemResize(edgeFlags)
            if (manual) {
                pressAt = mapToGlobal(mouse.x, mouse.y)
                const w = edges.window
                startGeometry = Qt.rect(w.x, w.y, w.width, w.height)
            }
        }
        onPositionChanged: (mouse) => {
            if (!manual)
                return
            const now = mapToGlobal(mouse.x, mouse.y)
            const dx = now.x - pressAt.x
            const dy = now.y - pressAt.y
            const w = edges.window
            const g = startGeometry
            const minW = Math.max(w.minimumWidth, 200)
            const minH = Math.max(w.minimumHeight, 120)
            if (edgeFlags & Qt.LeftEdge) {
                const width = Math.max(minW, g.width - dx)
                w.x = g.x + g.width - width
                w.width = width
            }
            if (edgeFlags & Qt.RightEdge)
                w.width = Math.max(minW, g.width + dx)
            if (edgeFlags & Qt.TopEdge) {
                const height = Math.max(minH, g.height - dy)
                w.y = g.y + g.height - height
                w.height = height
            }
            if (edgeFlags & Qt.BottomEdge)
                w.height = Math.max(minH, g.height + dy)
        }
        onReleased: manual = false
    }

    Edge { edgeFlags: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor
           x: 0; y: edges.corner; width: edges.grip; height: edges.height - 2 * edges.corner }
    Edge { edgeFlags: Qt.RightEdge; cursorShape: Qt.SizeHorCursor
           x: edges.width - edges.grip; y: edges.corner; width: edges.grip; height: edges.height - 2 * edges.corner }
    Edge { edgeFlags: Qt.TopEdge; cursorShape: Qt.SizeVerCursor
           x: edges.corner; y: 0; width: edges.width - 2 * edges.corner; height: edges.grip }
    Edge { edgeFlags: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor
           x: edges.corner; y: edges.height - edges.grip; width: edges.width - 2 * edges.corner; height: edges.grip }
    Edge { edgeFlags: Qt.TopEdge | Qt.LeftEdge; cursorShape: Qt.SizeFDiagCursor
           x: 0; y: 0; width: edges.corner; height: edges.corner }
    Edge { edgeFlags: Qt.BottomEdge | Qt.RightEdge; cursorShape: Qt.SizeFDiagCursor
           x: edges.width - edges.corner; y: edges.height - edges.corner; width: edges.corner; height: edges.corner }
    Edge { edgeFlags: Qt.TopEdge | Qt.RightEdge; cursorShape: Qt.SizeBDiagCursor
           x: edges.width - edges.corner; y: 0; width: edges.corner; height: edges.corner }
    Edge { edgeFlags: Qt.BottomEdge | Qt.LeftEdge; cursorShape: Qt.SizeBDiagCursor
           x: 0; y: edges.height - edges.corner; width: edges.corner; height: edges.corner }
}
