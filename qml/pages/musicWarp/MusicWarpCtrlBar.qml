import QtQuick
import QtQuick.Layouts
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The now-playing control bar: play mode, previous, play/pause (170 units, round, raised), next
// and the favourite star, spaced evenly across the full width.
//
// Height (MusicWarpState.ctrlBarHeight): in immersion mode with hide-all, 70 units while the
// controls are hidden (and empty), else the larger of 0.2 (portrait) or 0.15 (landscape) × the
// view height and 230 units; otherwise 300 units in portrait and 230 in landscape. While the
// controls are hidden in immersion mode (without hide-all) the play-mode and star buttons give way
// to empty slots 84 units wide. From the animation level Low a height change animates over 150 ms.
//
// The star: "star_l" while the playlist store counts the song a favourite; a tap adds or removes
// it (asynchronous, the button loading meanwhile); signed out, both answer false and it stays.
Item {
    id: bar
    objectName: "musicWarpCtrlBar"
    property bool hideAll: false
    property bool column: false
    property bool immersion: SettingStore.immersionModel
    property bool controlsHidden: MusicWarpState.isHiddenMax
    property real viewHeight: 0
    readonly property bool hiddenNow: immersion && controlsHidden
    readonly property bool empty: hideAll && hiddenNow
    readonly property real designHeight: MusicWarpState.ctrlBarHeight(immersion, hideAll, controlsHidden, column,
                                                                     viewHeight / MyScreen.factor)
    implicitHeight: MyScreen.u(designHeight)
    Layout.preferredHeight: implicitHeight
    height: implicitHeight
    clip: true
    Behavior on implicitHeight {
        enabled: MyKitTheme.animate(MyKit.Low)
        NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
    }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        visible: !bar.empty
        readonly property real slot: MyScreen.u(84)
        readonly property real used: mode.width + prev.width + play.width + next.width + star.width
        readonly property real gap: Math.max(0, (width - used) / 6)
        leftPadding: gap
        spacing: gap

        Item {
            id: mode
            width: bar.hiddenNow ? row.slot : modeBtn.width
            height: modeBtn.height
            anchors.verticalCenter: parent.verticalCenter
            MyBtn {
                id: modeBtn
                objectName: "musicWarpPlayMode"
                visible: !bar.hiddenNow
                shadow: false
                // By the mode's name, not its position in MyPlayModel_e (Order, Only, Rand).
                svgName: ({ Order: "playOrder", Rand: "playRand", Only: "playOnly" })[PlaylistStore.playModelName] || "playOrder"
                tap: () => PlaylistStore.changePlayModel()
            }
        }
        MyBtn {
            id: prev
            objectName: "musicWarpPrev"
            anchors.verticalCenter: parent.verticalCenter
            shadow: false
            svgName: "previousPoint"
            tap: () => PlaylistStore.prev_click()
        }
        MyBtn {
            id: play
            objectName: "musicWarpPlay"
            anchors.verticalCenter: parent.verticalCenter
            size: 170
            circle: true
            svgName: AudioStore.player.state === 1 ? "stopMedia" : "playMedia"
            tap: () => AudioStore.player.playOrPauseClick()
        }
        MyBtn {
            id: next
            objectName: "musicWarpNext"
            anchors.verticalCenter: parent.verticalCenter
            shadow: false
            svgName: "nextPoint"
            tap: () => PlaylistStore.next_click(true)
        }
        Item {
            id: star
            width: bar.hiddenNow ? row.slot : starBtn.width
            height: starBtn.height
            anchors.verticalCenter: parent.verticalCenter
            MyBtn {
                id: starBtn
                objectName: "musicWarpStar"
                visible: !bar.hiddenNow
                shadow: false
                selected: false
                svgName: PlaylistStore.favory.ssongIsFavory ? "star_l" : "star_d"
                asyncTap: () => PlaylistStore.favory.ssongIsFavory ? PlaylistStore.list_favory_removeSong()
                                                                 : PlaylistStore.list_favory_addSong()
            }
        }
    }
}
