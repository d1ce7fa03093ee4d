import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components
import Tesselo.Tabs

// The music tab's control block (wide layout): with H its height, a top part of H − 150 units
// when that exceeds 400 units — the short lyric (the scrolling lyric at 0.7 of its size) while
// MusicPageState.showSimpleLyric is on — and a 150-unit row of previous, play/pause and next.
MySettingContentBlock {
    id: block
    objectName: "controlBlock"
    // Inset like the blocks around it; the parts fill the box inside the margin.
    padding: 0
    readonly property real lyricHeight: MusicPageState.lyricPartHeight((block.height - 2 * block._m) / MyScreen.factor)
    Column {
        width: parent.width
        // The now-playing page's short lyric block: L high with the gap L ÷ 3, while shown.
        Item {
            objectName: "shortLyricSlot"
            width: parent.width
            height: shortLyric.height
            visible: height > 0
            SimpleLyricBlock {
                id: shortLyric
                readonly property bool shown: block.lyricHeight > 0 && MusicPageState.showSimpleLyric
                visible: shown && height > 0
                blockHeight: shown ? MyScreen.u(block.lyricHeight) : 0
                gap: blockHeight / 3
                lyricView: Component { LyricList { fontScale: 0.7 } }
            }
        }
        Row {
            id: controls
            width: parent.width
            height: MyScreen.u(150)
            readonly property real gap: (width - MyScreen.u(100) * 2 - MyScreen.u(140)) / 4
            leftPadding: gap
            spacing: gap
            MyBtn {
                objectName: "prevButton"
                anchors.verticalCenter: parent.verticalCenter
                size: 100
                svgName: "previousPoint"
                shadow: false
                tap: () => PlaylistStore.prev_click()
            }
            MyBtn {
                objectName: "playButton"
                anchors.verticalCenter: parent.verticalCenter
                size: 140
                svgName: AudioStore.player.state === 1 ? "stopMedia" : "playMedia"
                shadow: false
                tap: () => AudioStore.player.playOrPauseClick()
            }
            MyBtn {
                objectName: "nextButton"
                anchors.verticalCenter: parent.verticalCenter
                size: 100
                svgName: "nextPoint"
                shadow: false
                tap: () => PlaylistStore.next_click(true)
            }
        }
    }
}
