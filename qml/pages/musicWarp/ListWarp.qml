import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The now-playing play-queue tab (tab 3): the current playlist as a list of the list kit over the
// process-wide ListWarpState.controller, the playing song marked. A tap plays the song; in edit
// mode the checked songs, or one song from its menu, leave the queue ("移出播放列表"). Without a
// chosen playlist: "请选择歌单". 700 ms after it is first shown the list goes to the playing song.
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
        sourceComponent: MyListWidget {
            objectName: "queueList"
            controller: ListWarpState.listCtrl
            itemLeading: songIcon
            itemInfo: songInfo
            itemActions: rowMenu
        }
    }
    Timer {
        interval: 700
        running: true
        onTriggered: ListWarpState.scrollToPlaying()
    }

    function openRowMenu(item, index) {
        MyPopup.showSelect(item.name, { data: [
            MySettingListItemData.make({
                leaderSvgName: "delete", title: "移出播放列表", emphasis: true,
                onTap: () => { ListWarpState.removeRow(index); MyRoute.back() }
            })
        ] })
    }

    Component {
        id: songIcon
        Item {
            property var item
            property bool grid
            readonly property real s: grid ? 600 : 160
            readonly property bool none: !MyListEnv.isShowIconInSongs && !grid
            width: none ? 0 : MyScreen.u(s)
            height: width
            visible: !none
            MyImage {
                anchors.fill: parent
                visible: !!parent.item && parent.item.coverSrc !== ""
                src: visible ? parent.item.coverSrc : ""
                borderRadius: MyScreen.u(40)
            }
            MySvgImage {
                anchors.centerIn: parent
                visible: !parent.item || parent.item.coverSrc === ""
                name: "songIcon"
                size: parent.s
            }
        }
    }

    Component {
        id: songInfo
        Item {
            id: infoBox
            property var item
            property bool selected
            implicitHeight: infoColumn.implicitHeight
            Column {
                id: infoColumn
                x: MyScreen.u(30)
                width: infoBox.width - x
                spacing: MyScreen.u(10)
                MyTextMain {
                    objectName: "queueSongName"
                    width: parent.width
                    text: infoBox.item ? infoBox.item.name : ""
                    color: infoBox.selected ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                    fontWeight: Font.Normal
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                }
                MyTextCross {
                    width: parent.width
                    visible: !!infoBox.item && infoBox.item.artist !== ""
                    text: infoBox.item ? infoBox.item.artist : ""
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                }
            }
        }
    }

    // In edit mode each row has its menu with the one removal.
    Component {
        id: rowMenu
        Item {
            property var item
            property int index
            property bool editing
            width: editing ? menuBtn.width : 0
            height: menuBtn.height
            visible: editing
            MyBtn {
                id: menuBtn
                objectName: "queueRowMenu"
                shadow: false
                size: 100
                svgName: "menu"
                tap: () => tab.openRowMenu(parent.item, parent.index)
            }
        }
    }
}
