import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The history page "/song/history" (title "最近播放歌曲"): the songs played last, newest first, as a
// read-only list (HistorySongsPageCtrl). Below a view ratio of 1 the list alone; from 1 up the
// picture "imgTime" on the left half and the list on the right. The history is read when the list
// first shows; pull-to-refresh reads it again.
MyPageBaseVH {
    id: page
    objectName: "historySongsPage"
    title: "最近播放歌曲"

    readonly property alias pageCtrl: ctrl
    HistorySongsPageCtrl { id: ctrl }

    Item {
        id: shelf
        visible: false
        PlaylistSongs {
            id: songList
            objectName: "historyList"
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            ctrl: page.pageCtrl.list
        }
    }
    Component {
        id: listHolder
        Item {
            Component.onCompleted: {
                songList.parent = this
                ctrl.shown()
            }
            Component.onDestruction: if (songList.parent === this) songList.parent = shelf
        }
    }

    narrowBody: listHolder
    wideBody: Component {
        MyPageSvgImg {
            objectName: "historyPicture"
            svgName: "imgTime"
        }
    }
    wideSecondaryBody: listHolder
}
