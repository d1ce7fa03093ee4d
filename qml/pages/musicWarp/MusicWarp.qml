import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp
import Tesselo.Pages

// The now-playing page "/musicWarp": over the page beneath (it is not opaque), the whole page —
// offset downwards by MusicWarpState.pageOffset × its height while it is dragged to close — is the
// theme's background colour, the background (MusicWarpBackground), and a column of the title bar
// and, in the remaining height, the content of the chosen layout (MusicWarpLayout), 10 units above
// the bottom. With the touch lock on, only the title bar takes pointer events.
//
// Idle hiding: in immersion mode a press, a move or a hover anywhere on the page shows the
// controls (MusicWarpState.setIsHideMax(false): at most once per 500 ms, hidden 3 s later), the
// mouse leaving hides them at once, and the pointer is hidden with them.
//
// Keys go to MusicWarpState (presses and auto-repeats; releases only forget their key).
//
// Still when idle: nothing here runs a timer or an animation while the song is paused; the views
// that move (the cover, the marquees, the weather) run only while playing and seen (`live`).
Item {
    id: page
    objectName: "musicWarpPage"
    property int routeEntryId: 0
    property var routeArguments

    readonly property bool column: width / Math.max(1, height) < 1.0
    readonly property bool immersion: SettingStore.immersionModel
    readonly property bool controlsHidden: MusicWarpState.isHiddenMax && immersion
    readonly property bool onTop: StackView.status === StackView.Active
    readonly property bool seen: visible && Window.window !== null && Window.window.visible
                                 && Window.window.visibility !== Window.Minimized
    // The player plays and the page can be seen: only then may anything on it move.
    readonly property bool live: seen && onTop && AudioStore.player.state === 1

    focus: true
    Keys.onPressed: event => event.accepted = MusicWarpState.keyPressed(event.key, event.modifiers, event.isAutoRepeat)
    Keys.onReleased: event => MusicWarpState.keyReleased(event.key, event.modifiers, event.isAutoRepeat)
    onActiveFocusChanged: if (!activeFocus) MusicWarpState.clearKeys()
    onOnTopChanged: if (onTop) { forceActiveFocus(); MusicWarpState.pageOffset = 0 }
    Component.onCompleted: { MusicWarpState.pageOffset = 0; forceActiveFocus() }


    // Closing by dragging down: the spring back and the close.
    NumberAnimation {
        id: offsetAnimation
        objectName: "offsetAnimation"
        target: MusicWarpState
        property: "pageOffset"
        property bool closing: false
        onFinished: if (closing) { closing = false; MyRoute.back() }
    }
    function releaseDrag(velocity) {
        const end = MusicWarpState.dragRelease(velocity)
        offsetAnimation.stop()
        offsetAnimation.closing = end.close
        offsetAnimation.to = end.close ? 1 : 0
        offsetAnimation.duration = end.durationMs
        offsetAnimation.easing.type = end.close ? Easing.Linear : Easing.OutBack
        offsetAnimation.start()
    }

    Item {
        id: sheet
        objectName: "musicWarpSheet"
        width: page.width
        height: page.height
        y: MusicWarpState.pageOffset * page.height

        Rectangle {
            anchors.fill: parent
            color: ThemeStore.backgroundColor
        }
        MusicWarpBackground {
            anchors.fill: parent
            column: page.column
            live: page.live
        }

        // The client-event area: moves and hovers show the controls, leaving hides them, and the
        // pointer is hidden with them (views that set their own pointer keep it).
        HoverHandler {
            id: eventArea
            objectName: "clientEventArea"
            enabled: page.immersion
            cursorShape: page.controlsHidden ? Qt.BlankCursor : Qt.ArrowCursor
            onPointChanged: if (hovered) MusicWarpState.setIsHideMax(false)
            onHoveredChanged: MusicWarpState.setIsHideMax(!hovered)
        }
        TapHandler {
            // A press anywhere shows the controls too (it takes nothing from the views below).
            grabPermissions: PointerHandler.ApprovesTakeOverByAnything
            gesturePolicy: TapHandler.DragThreshold
            onPressedChanged: if (pressed && page.immersion) MusicWarpState.setIsHideMax(false)
        }

        Column {
            anchors.fill: parent
            anchors.bottomMargin: MyScreen.u(10)

            MusicWarpTitleBar {
                id: titleBar
                width: parent.width
                controlsHidden: page.controlsHidden
                immersion: page.immersion
            }

            Item {
                id: body
                width: parent.width
                height: parent.height - titleBar.height

                MusicWarpLayout {
                    id: layout
                    anchors.fill: parent
                    enabled: !MusicWarpState.isLockTap
                    column: page.column
                    immersion: page.immersion
                    controlsHidden: page.controlsHidden
                    live: page.live
                    viewHeight: page.height
                }

                // Dragging the content down closes the page; the views below get the drag too.
                DragHandler {
                    id: closeDrag
                    objectName: "closeDrag"
                    target: null
                    enabled: !MusicWarpState.isLockTap
                    xAxis.enabled: false
                    grabPermissions: PointerHandler.CanTakeOverFromAnything | PointerHandler.ApprovesTakeOverByAnything
                    property real lastY: 0
                    property real velocity: 0
                    onActiveChanged: {
                        if (active) {
                            offsetAnimation.stop()
                            lastY = 0
                        } else {
                            page.releaseDrag(velocity)
                        }
                    }
                    onTranslationChanged: {
                        if (!active)
                            return
                        MusicWarpState.dragBy(translation.y - lastY, page.height)
                        lastY = translation.y
                        velocity = centroid.velocity.y
                    }
                }
            }
        }
    }
}
