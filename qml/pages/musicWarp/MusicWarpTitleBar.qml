import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The now-playing title bar, 150 units high: left the "down" button (closes the page), in the
// middle the song's name (60 sp) above its artist, both centred marquees — a drag there moves the
// desktop window (the window manager's own move) — and right the lock / immersion picture. Both
// buttons give way to empty cells while the controls are hidden in immersion mode.
//
// The right picture: "lock" while the touch lock is on, else "fullScreenExit" in immersion mode,
// else "fullScreenInto". A tap switches the lock off, or else toggles immersion (window full
// screen included); a long press opens the menu 沉浸 / 仅隐藏 (only outside immersion: immersion
// without full screen) / 触摸锁定 (toggles the lock).
Item {
    id: bar
    objectName: "musicWarpTitleBar"
    property bool controlsHidden: false
    property bool immersion: false
    readonly property real cell: MyScreen.u(MusicWarpState.navigationRailWidth)
    height: cell

    Item {
        id: left
        width: bar.cell
        height: bar.cell
        MyBtn {
            objectName: "musicWarpDown"
            anchors.centerIn: parent
            visible: !bar.controlsHidden
            svgImg: "down"
            shadow: false
            tap: () => MyRoute.back()
        }
    }

    Item {
        id: middle
        objectName: "musicWarpSongInfo"
        anchors { left: left.right; right: right.left; top: parent.top; bottom: parent.bottom }
        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: MyScreen.u(6)
            MyTextMarquee {
                objectName: "musicWarpSongName"
                width: parent.width
                main: true
                fontSize: 60
                alignment: Text.AlignHCenter
                fadeColor: "transparent"
                running: AudioStore.player.state === 1
                text: PlaylistStore.ssongName !== "" ? PlaylistStore.ssongName : MyViewStr.texts.songInfo_name_default
            }
            MyTextMarquee {
                objectName: "musicWarpSongArtist"
                width: parent.width
                alignment: Text.AlignHCenter
                fadeColor: "transparent"
                running: AudioStore.player.state === 1
                text: PlaylistStore.ssongArtist !== "" ? PlaylistStore.ssongArtist : MyViewStr.texts.songInfo_artist_default
            }
        }
        MyWindowMover {
            objectName: "musicWarpWindowMover"
            anchors.fill: parent
            // The program's window (a QML Window); a page shown in a bare QQuickView moves nothing.
            readonly property var host: bar.Window.window
            window: host && !String(host).startsWith("QQuickView") ? host : null
        }
    }

    Item {
        id: right
        anchors.right: parent.right
        width: bar.cell
        height: bar.cell
        MySvg {
            id: modeIcon
            objectName: "musicWarpModeIcon"
            anchors.centerIn: parent
            visible: !bar.controlsHidden
            size: 64
            name: MusicWarpState.isLockTap ? "lock" : bar.immersion ? "fullScreenExit" : "fullScreenInto"
            TapHandler {
                onTapped: {
                    if (MusicWarpState.isLockTap)
                        MusicWarpState.isLockTap = false
                    else
                        SettingStore.toggleImmersionModel()
                }
                onLongPressed: menu.popup(bar.Window.window.contentItem.width - menu.width, bar.cell + MyScreen.u(128))
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }

    Menu {
        id: menu
        objectName: "musicWarpMenu"
        parent: bar.Window.window ? bar.Window.window.contentItem : bar
        background: Rectangle { implicitWidth: MyScreen.u(360); color: ThemeStore.backgroundColor }
        MenuItem { objectName: "menuImmersion"; text: "沉浸"; onTriggered: SettingStore.toggleImmersionModel() }
        MenuItem {
            objectName: "menuHideOnly"
            text: "仅隐藏"
            visible: !bar.immersion
            height: visible ? implicitHeight : 0
            onTriggered: MusicWarpState.hideOnly()
        }
        MenuItem { objectName: "menuLock"; text: "触摸锁定"; onTriggered: MusicWarpState.isLockTap = !MusicWarpState.isLockTap }
    }
}
