import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp
import Tesselo.Pages

// The full-screen video page "/musicWarp/fullScreenVideo", a black page of, bottom to top: the
// current song's video, the loading cover (it lets every pointer event through), and the overlay
// area (the whole page less 10 units at the bottom) — empty while hidden, the control overlay
// (FullScreenVideoCtrl) while shown. A pointer move or hover shows the overlay and the pointer, a
// press shows them when hidden, the mouse leaving the area hides them at once
// (FullScreenVideoState: at most one honoured show per 500 ms, hidden 3 s after it). Leave with
// Escape or the overlay's two leave buttons.
Item {
    id: page
    objectName: "fullScreenVideoPage"
    property int routeEntryId: 0
    property var routeArguments
    readonly property bool hidden: FullScreenVideoState.isHiddenMax
    // The pointer is hidden with the overlay while it rests over the shown page.
    readonly property bool blankPointer: hidden && hover.hovered && visible && StackView.status === StackView.Active
    onBlankPointerChanged: FullScreenVideoState.setPointerHidden(blankPointer)
    Component.onDestruction: FullScreenVideoState.setPointerHidden(false)

    Rectangle { anchors.fill: parent; color: "black" }

    // ---- the video, growing from the now-playing page's video cover from the animation level Height
    MyVideoBase {
        id: videoBox
        objectName: "fullScreenVideoView"
        anchors.fill: parent
        fillColor: "black"
        SharedFlight { tag: "MyIconVideo"; arrives: true; level: MyKit.Height }
    }

    // ---- the loading cover
    Rectangle {
        objectName: "videoLoading"
        anchors.fill: parent
        visible: AudioIconCtrl.isLoading
        color: Qt.rgba(0.5, 0.5, 0.5, 0.5)
        readonly property real m: Math.min(page.width, page.height)
        MyLoadingDots {
            anchors.centerIn: parent
            color: "white"
            size: parent.m / 2 - 2 * parent.m / 20
        }
    }

    // ---- the overlay area
    Item {
        id: area
        objectName: "overlayArea"
        anchors.fill: parent
        anchors.bottomMargin: MyScreen.u(10)

        Loader {
            anchors.fill: parent
            active: !page.hidden
            sourceComponent: FullScreenVideoCtrl {}
        }
        HoverHandler {
            id: hover
            cursorShape: page.hidden ? Qt.BlankCursor : Qt.ArrowCursor
            // Only a real move counts: the scene re-sends the hover of a resting pointer when
            // what lies under it changes.
            property point last: Qt.point(-1, -1)
            onPointChanged: {
                const p = point.scenePosition
                if (!hovered || (p.x === last.x && p.y === last.y))
                    return
                last = p
                FullScreenVideoState.setIsHideMax(false)
            }
            onHoveredChanged: FullScreenVideoState.setIsHideMax(!hovered)
        }
        PointHandler {
            onActiveChanged: if (active && page.hidden) FullScreenVideoState.setIsHideMax(false)
            onPointChanged: if (active) FullScreenVideoState.setIsHideMax(false)
        }
    }

    // ---- keys
    focus: true
    Keys.onShortcutOverride: event => {
        // Escape is one of this page's keys (it leaves the page either way).
        if (event.key === Qt.Key_Escape)
            event.accepted = true
    }
    Keys.onPressed: event => {
        if (FullScreenVideoState.keyPressed(event.key, event.modifiers, event.isAutoRepeat))
            event.accepted = true
    }
    Keys.onReleased: event => FullScreenVideoState.keyReleased(event.key, event.modifiers, event.isAutoRepeat)
    onActiveFocusChanged: if (!activeFocus) FullScreenVideoState.clearKeys()
    StackView.onActivated: forceActiveFocus()
    Component.onCompleted: forceActiveFocus()
    StackView.onDeactivating: FullScreenVideoState.setPointerHidden(false)
}
