import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The lyric library ("/lyrics", "歌词"): the tabs "我的歌词" (the user's own lyrics of the service)
// and "本地歌词" (the local ".lrc" files) over the current tab's list; a wide window shows the page
// picture on the left. Each tab's list is made the first time it shows and kept. The work is
// LyricsPageCtrl's (`pageCtrl`).
MyPageBaseVH {
    id: page
    objectName: "lyricsPage"
    title: "歌词"

    readonly property alias pageCtrl: pageCtrl
    LyricsPageCtrl { id: pageCtrl }

    narrowBody: content
    wideBody: Component { MyPageSvgImg { svgName: "lyric" } }
    wideSecondaryBody: content

    Component {
        id: content
        Item {
            Row {
                id: tabRow
                objectName: "lyricsTabs"
                width: parent.width
                height: MyScreen.u(100)
                Repeater {
                    model: ["我的歌词", "本地歌词"]
                    Item {
                        width: tabRow.width / 2
                        height: tabRow.height
                        MyTextLine {
                            objectName: "lyricsTab" + index
                            anchors.centerIn: parent
                            text: modelData
                            selected: pageCtrl.showType === index
                            tap: () => pageCtrl.showType = index
                        }
                    }
                }
            }
            Item {
                y: tabRow.height
                width: parent.width
                height: parent.height - tabRow.height
                Loader {
                    anchors.fill: parent
                    readonly property bool shown: pageCtrl.showType === 0
                    active: false
                    visible: shown
                    onShownChanged: if (shown) active = true
                    Component.onCompleted: if (shown) active = true
                    sourceComponent: LyricCtrlList { objectName: "lyricsUserList"; listCtrl: pageCtrl.userList }
                }
                Loader {
                    anchors.fill: parent
                    readonly property bool shown: pageCtrl.showType === 1
                    active: false
                    visible: shown
                    onShownChanged: if (shown) active = true
                    Component.onCompleted: if (shown) active = true
                    sourceComponent: LyricLocalList { objectName: "lyricsLocalList"; listCtrl: pageCtrl.localList }
                }
            }
        }
    }
}
