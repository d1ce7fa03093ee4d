import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The scrolling lyric of the playing song, over the lyric store: its lines, the highlighted line
// (slrcShowIndex), the store's scroll controller and the offset of the global and the song's
// offsets. Room above the first line (height ÷ 2 − 150 units) and below the last (height ÷ 2 +
// 150 units) lets both reach the middle. Without a current lyric it is empty.
//
// When first shown it reads the animation switch (at level Low) once; 300 ms later it turns
// auto-scroll on and scrolls to the current line, and 1 s after showing it scrolls there again
// (the list may have laid its rows out meanwhile). Timers run once; nothing repeats.
//
// Property: fontScale (0: none; the short lyric under the cover passes 0.6, the music tab's
// control block 0.7).
Item {
    id: view
    objectName: "lyricListView"
    property real fontScale: 0

    readonly property var store: typeof LyricStore !== "undefined" && LyricStore ? LyricStore : null
    readonly property bool hasText: store ? store.hasLyric : false
    property bool animatedOnce: false

    Component.onCompleted: {
        animatedOnce = MyKitTheme.animate(20)
        firstScroll.start()
        secondScroll.start()
    }
    Timer {
        id: firstScroll
        interval: 300
        onTriggered: if (view.store) view.store.scrollToCurrent()
    }
    Timer {
        id: secondScroll
        interval: 1000
        onTriggered: if (view.store) view.store.scrollAgain()
    }

    Loader {
        anchors.fill: parent
        active: view.hasText
        sourceComponent: LyricListBase {
            controller: view.store.lyricScrollController
            model: view.store.lines
            topInset: Math.max(0, height / 2 - MyScreen.u(150))
            bottomInset: Math.max(0, height / 2 + MyScreen.u(150))
            highlightIndex: view.store.slrcShowIndex
            edgeFade: view.animatedOnce
            animated: view.animatedOnce
            offset: view.store.offSetTime + view.store.songOffset
            fontScale: view.fontScale
        }
    }
}
