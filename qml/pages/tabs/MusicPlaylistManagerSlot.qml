import QtQuick
import Tesselo.Components
import Tesselo.Tabs

// PLAYLIST MANAGER SLOT: the place of the music tab's playlist manager. Its tab row chooses the
// group of playlists the manager shows (MusicPageState.playlistContentType, which is stored);
// below it a plain block holds the lists' place until the playlist views fill it.
Column {
    id: manager
    objectName: "playlistManagerSlot"
    // Local, Mine, Star as the manager orders its tabs (the type's codes 2, 0, 1).
    readonly property var tabs: [{ type: 2, text: "本地歌单" }, { type: 0, text: "我的歌单" }, { type: 1, text: "收藏歌单" }]
    Row {
        width: manager.width
        height: MyScreen.u(100)
        Repeater {
            model: manager.tabs
            Item {
                required property var modelData
                width: manager.width / manager.tabs.length
                height: parent.height
                MyTextLine {
                    objectName: "contentType" + modelData.type
                    anchors.centerIn: parent
                    text: modelData.text
                    selected: MusicPageState.playlistContentType === modelData.type
                    tap: () => MusicPageState.playlistContentType = modelData.type
                }
            }
        }
    }
    MySettingContentBlock {
        width: manager.width
        height: Math.max(0, manager.height - MyScreen.u(100))
        margin: 30
        Item { width: 1; height: 1 }
    }
}
