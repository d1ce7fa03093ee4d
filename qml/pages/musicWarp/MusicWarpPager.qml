import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The portrait Default layout's pager over the five tabs in index order, one page per view width.
// It starts on MusicWarpState.currentIndex and jumps (without animation) when the index is set
// from elsewhere; a page the user swipes to becomes the current tab (without jumping back).
ListView {
    id: pager
    objectName: "musicWarpPager"
    property bool column: true
    orientation: ListView.Horizontal
    snapMode: ListView.SnapOneItem
    highlightRangeMode: ListView.StrictlyEnforceRange
    highlightMoveDuration: 0
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    model: 5
    cacheBuffer: 0
    property bool ready: false
    Component.onCompleted: { currentIndex = MusicWarpState.currentIndex; ready = true }
    onCurrentIndexChanged: if (ready && currentIndex !== MusicWarpState.currentIndex) MusicWarpState.setCurrentIndex(currentIndex, false)
    Connections {
        target: MusicWarpState
        function onScrollPageRequested(index) { pager.currentIndex = index }
    }
    delegate: Loader {
        width: pager.width
        height: pager.height
        required property int index
        sourceComponent: [more, lyric, cover, queue, comment][index]
    }
    Component { id: more; MoreBtnWarp { isColumn: pager.column } }
    Component { id: lyric; LyricWarp { isColumn: pager.column } }
    Component { id: cover; IndexWarp { isColumn: pager.column; cover: warpCover } }
    Component { id: warpCover; WarpIcon { maxWidth: pager.width } }
    Component { id: queue; ListWarp { isColumn: pager.column } }
    Component { id: comment; CommentWarp { isColumn: pager.column } }
}
