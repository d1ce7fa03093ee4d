import QtQuick
import QtQuick.Window

// Press and move to move the window: the window manager's own move where it offers one,
// else the window follows the pointer.
MouseArea {
    id: mover
    property Window window
    property point pressAt
    property point windowAt
    property bool manual: false

    onPressed: (mouse) => {
        manual = !window.startSystemMove()
        if (manual) {
            pressAt = mapToGlobal(mouse.x, mouse.y)
            windowAt = Qt.point(window.x, window.y)
        }
    }
    onPositionChanged: (mouse) => {
        if (!manual)
            return
        const now = mapToGlobal(mouse.x, mouse.y)
        window.x = windowAt.x + now.x - pressAt.x
        window.y = windowAt.y + now.y - pressAt.y
    }
    onReleased: manual = false
}
