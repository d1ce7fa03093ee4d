import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The now-playing play-queue tab (tab 3): the current playlist as the playlist song list
// (PlaylistSongs over ListWarpState.listCtrl and the process-wide ListWarpState.controller), the
// playing song marked. A tap plays the song; in edit mode the checked songs, or one song from its
// menu, leave the queue ("移出播放列表"). Without a chosen playlist: "请选择歌单". 700 ms after it is
// first shown the list goes to the playing song.
//
// The page sizes it by anchors or width/height and passes: tabIndex (int, this tab's index, 3)
// and isColumn (bool, true while the page's layout is portrait: view width ÷ view height below
// 1.0).
Item {
    id: tab
    objectName: "ListWarp"
    property int tabIndex: 3
    property bool isColumn: false
    readonly property var store: ListWarpState.controller

    // The tab rebuilds from the current playlist whenever the play queue notifies.
    Component.onCompleted: ListWarpState.syncList()
    Connections {
        target: ListWarpState
        function onChanged() { ListWarpState.syncList() }
    }

    MyTextMain {
        objectName: "queueNoPlaylist"
        anchors.centerIn: parent
        width: parent.width
        visible: !ListWarpState.hasPlaylist
        text: MyViewStr.texts.tip_noSelectPlaylist
        maxLines: 1
        horizontalAlignment: Text.AlignHCenter
    }

    Loader {
        id: listLoader
        anchors.fill: parent
        active: ListWarpState.hasPlaylist
        sourceComponent: PlaylistSongs {
            objectName: "queueList"
            ctrl: ListWarpState.listCtrl
        }
    }
    Timer {
        interval: 700
        running: true
        onTriggered: ListWarpState.scrollToPlaying()
    }
}
