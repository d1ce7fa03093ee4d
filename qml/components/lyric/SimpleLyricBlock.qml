import QtQuick
import Tesselo.Stores
import Tesselo.Components

// The short lyric block under the cover (the cover tab) and in the music tab's control block:
// full width, `blockHeight` high while the lyric store's current lyric has lines and 0 high
// otherwise, its height changing over 300 ms. Inside, the given lyric view with a third of `gap`
// above and below it.
//
// 300 ms after it is first built it scrolls the lyric to the current line even while auto-scroll
// is off, and turns auto-scroll on.
//
// Properties (logical pixels): blockHeight, gap; lyricView (a Component, or null).
Item {
    id: block
    objectName: "simpleLyricBlock"
    property real blockHeight: 0
    property real gap: 0
    property Component lyricView: null
    // Without a lyric store (a frame shown on its own) there is no lyric.
    readonly property var store: typeof LyricStore !== "undefined" && LyricStore ? LyricStore : null
    readonly property int lineCount: store ? store.lineCount : 0

    Timer {
        interval: 300
        running: true
        onTriggered: if (block.store) block.store.scrollToCurrentMust()
    }

    width: parent ? parent.width : 0
    height: lineCount > 0 ? blockHeight : 0
    clip: true
    visible: height > 0
    Behavior on height { NumberAnimation { duration: 300 } }

    Loader {
        anchors.fill: parent
        anchors.topMargin: block.gap / 3
        anchors.bottomMargin: block.gap / 3
        active: block.visible && block.lyricView !== null
        sourceComponent: block.lyricView
    }
}
