import QtQuick
import QtQuick.Window

// Press and move to move the window: the window manager's own move where it offers one, else the
// window follows the pointer. The move starts only once the pointer has moved past the drag
// distance while pressed: a click, however fast, never hands the window to the window manager,
// which would otherwise keep it stuck to the pointer after the button was already released.
MouseArea {
    id: mover
    property Window window
    property point pressAt
    property point windowAt
    property bool moving: false
    property bool manual: false
    // How many moves were started (the window manager's or our own).
    property int movesStarted: 0

    onPressed: (mouse) => {
        pressAt = mapToGlobal(mouse.x, mouse.y)
        windowAt = Qt.point(window.x, window.y)
        moving = false
        manual = false
    }
    onPositionChanged: (mouse) => {
        if (!pressed)
            return
        const now = mapToGlobal(mouse.x, mouse.y)
        if (!moving) {
            const distance = Qt.styleHints.startDragDistance
            if (Math.abs(now.x - pressAt.x) < distance && Math.abs(now.y - pressAt.y) < distance)
                return
            moving = true
            ++movesStarted
            manual = !window.startSystemMove()
        }
        if (!manual)
            return
        window.x = windowAt.x + now.x - pressAt.x
        window.y = windowAt.y + now.y - pressAt.y
    }
    onReleased: {
        moving = false
        manual = false
    }
    onCanceled: {
        moving = false
        manual = false
    }
}
