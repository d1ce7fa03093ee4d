import QtQuick
import QtQuick.Layouts
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The content of the now-playing page under its title bar, by the chosen layout
// (SettingStore.musicWarpType: 0 Default, 1 OnlyIconLyric, 2 IndexAndLyric, 3 IndexAndList) and
// the direction (portrait while width ÷ height is below 1.0).
//
// Portrait, top to bottom:
//   Default        the pager of the five tabs · 20 gap · progress · control bar · page dots
//                  (immersion off)
//   OnlyIconLyric  the cover tab · 20 gap · tags · progress · control bar
//   IndexAndLyric  the current tab, swipes between 1 and 2 · 20 gap · tags · progress · control bar
//   IndexAndList   the current tab, swipes between 2 and 3 · tags · progress · control bar
// Landscape: the row content (cover, one-line lyric, time, control bar) beside a second body,
// each half the width (the row content alone while the Default layout shows tab 2):
//   Default        rail of tab buttons (150; 50 and empty in immersion) · row content (one-line
//                  lyric for Show/Honly unless tab 1 shows) · the current tab, swipes 0–4 · spacer
//   OnlyIconLyric, IndexAndLyric   row content without lyric · the lyric tab
//   IndexAndList   row content (one-line lyric for Show/Honly) · the queue tab
// The control bar hides all by the immersion style for the direction (MusicWarpState.hideAllFor).
Item {
    id: layout
    objectName: "musicWarpLayout"
    property bool column: false
    property bool immersion: false
    property bool controlsHidden: false
    property bool live: false
    property real viewHeight: height

    readonly property int type: SettingStore.musicWarpType
    readonly property int miniType: SettingStore.musicWarpMiniLyricShowType
    readonly property int tab: MusicWarpState.currentIndex
    readonly property bool hideAll: MusicWarpState.hideAllFor(SettingStore.immersionModelType, column)
    // The one-line lyric beside the cover (landscape): Show or Honly.
    readonly property bool rowLyric: miniType === 0 || miniType === 2

    Loader {
        objectName: "musicWarpPortrait"
        anchors.fill: parent
        active: layout.column
        sourceComponent: portrait
    }
    Loader {
        objectName: "musicWarpLandscape"
        anchors.fill: parent
        active: !layout.column
        sourceComponent: landscape
    }

    // ---- the views it places
    component CtrlBar: MusicWarpCtrlBar {
        Layout.fillWidth: true
        column: layout.column
        immersion: layout.immersion
        controlsHidden: MusicWarpState.isHiddenMax
        viewHeight: layout.viewHeight
    }
    component Progress: AudioProgress {
        Layout.fillWidth: true
        Layout.preferredHeight: MyScreen.u(70)
    }
    component Tags: MusicWarpTag {
        Layout.fillWidth: true
        Layout.preferredHeight: MyScreen.u(60)
    }

    Component {
        id: portrait
        ColumnLayout {
            spacing: 0
            Loader {
                objectName: "musicWarpPortraitMain"
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: layout.type === 0 ? pager
                               : layout.type === 1 ? coverTab
                               : layout.type === 2 ? swipeTabs12 : swipeTabs23
            }
            Item { Layout.preferredHeight: MyScreen.u(20); visible: layout.type !== 3 }
            Tags { visible: layout.type !== 0 }
            Progress {}
            CtrlBar { hideAll: layout.hideAll }
            MusicWarpDots {
                Layout.fillWidth: true
                Layout.preferredHeight: MyScreen.u(70)
                visible: layout.type === 0 && !layout.immersion
            }
        }
    }

    Component {
        id: pager
        MusicWarpPager { column: layout.column }
    }
    Component {
        id: coverTab
        IndexWarp { isColumn: layout.column; cover: warpCover }
    }
    Component {
        id: warpCover
        WarpIcon { maxWidth: layout.width }
    }
    Component {
        id: swipeTabs12
        MusicWarpTabView { column: layout.column; layoutType: layout.type }
    }
    Component {
        id: swipeTabs23
        MusicWarpTabView { column: layout.column; layoutType: layout.type }
    }

    Component {
        id: landscape
        RowLayout {
            id: rowBox
            spacing: 0
            readonly property real side: MyScreen.u(layout.type === 0 && !layout.immersion ? MusicWarpState.navigationRailWidth : 50)
            readonly property bool secondary: !(layout.type === 0 && layout.tab === 2)
            readonly property real inner: Math.max(0, width - 2 * side)
            // The rail (Default) or the 50-unit margin.
            Item {
                Layout.fillHeight: true
                Layout.preferredWidth: rowBox.side
                MusicWarpRail {
                    anchors.fill: parent
                    visible: layout.type === 0 && !layout.immersion
                }
            }
            MusicWarpRowContent {
                id: row
                Layout.fillHeight: true
                Layout.preferredWidth: rowBox.secondary ? rowBox.inner / 2 : rowBox.inner
                miniLyric: layout.type === 0 ? layout.rowLyric && layout.tab !== 1
                         : layout.type === 3 ? layout.rowLyric : false
                hideAll: layout.hideAll
                narrowBottom: layout.type === 0 && layout.tab === 2
                immersion: layout.immersion
                viewHeight: layout.viewHeight
                live: layout.live
            }
            Loader {
                objectName: "musicWarpSecondary"
                Layout.fillHeight: true
                Layout.preferredWidth: rowBox.inner / 2
                Layout.bottomMargin: MyScreen.u(25)
                visible: rowBox.secondary
                active: visible
                sourceComponent: layout.type === 0 ? swipeTabsAll : layout.type === 3 ? listTab : lyricTab
            }
            Item {
                Layout.fillHeight: true
                Layout.preferredWidth: rowBox.side
            }
        }
    }
    Component {
        id: swipeTabsAll
        MusicWarpTabView { column: false; layoutType: 0 }
    }
    Component {
        id: lyricTab
        LyricWarp { isColumn: false }
    }
    Component {
        id: listTab
        ListWarp { isColumn: false }
    }
}
