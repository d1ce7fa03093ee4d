import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The tab MusicWarpState.currentIndex names (0 more, 1 lyric, 2 cover, 3 queue, 4 comments),
// whichever it is, with the layout's horizontal swipes (MusicWarpState.swipeEnd: 100 px/s or more
// to the right goes back a tab, to the left forward, within the layout's range; slower drags do
// nothing). From the animation level Medium a change cross-fades over 300 ms.
Item {
    id: view
    objectName: "musicWarpTabView"
    property bool column: false
    property int layoutType: 0
    readonly property int tab: MusicWarpState.currentIndex
    clip: true

    Loader {
        id: loader
        objectName: "musicWarpTab" + view.tab
        anchors.fill: parent
        sourceComponent: [more, lyric, cover, queue, comment][Math.max(0, Math.min(4, view.tab))]
        onLoaded: if (MyKitTheme.animate(MyKit.Medium)) fade.restart()
    }
    NumberAnimation { id: fade; target: loader; property: "opacity"; from: 0; to: 1; duration: 300 }

    Component { id: more; MoreBtnWarp { isColumn: view.column } }
    Component { id: lyric; LyricWarp { isColumn: view.column } }
    Component { id: cover; IndexWarp { isColumn: view.column; cover: warpCover } }
    Component { id: warpCover; WarpIcon { maxWidth: view.width } }
    Component { id: queue; ListWarp { isColumn: view.column } }
    Component { id: comment; CommentWarp { isColumn: view.column } }

    MusicWarpSwipe {
        onSwiped: velocity => MusicWarpState.swipeEnd(view.layoutType, view.column, velocity)
    }
}
