import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The music tab's playlist manager: a tab row 100 units high — "本地歌单" (Local), "我的歌单"
// (Mine), "收藏歌单" (Star), the current one marked, a tap choosing and storing it — over the
// group's playlist list (PlaylistManagerState, whose stores live for the run and are refilled
// whenever the playlist store notifies). Mine and Star without a signed-in user: the button
// " 登录账号 ".
//
// Properties: type (PlayListContentType_e: Mine 0, Star 1, Local 2) and setType(type), the
// music tab's stored choice.
Column {
    id: manager
    objectName: "playlistManager"

    property int type: 0
    property var setType: null
    // The manager orders its tabs Local, Mine, Star.
    readonly property var tabs: [{ type: 2, text: "本地歌单" }, { type: 0, text: "我的歌单" }, { type: 1, text: "收藏歌单" }]
    readonly property bool needsLogin: !UserStore.isLogin && manager.type !== 2
    property int revision: 0

    Connections {
        target: PlaylistStore
        function onUpdated() { manager.revision++ }
    }
    Connections {
        target: PlaylistStore.userLists
        function onLists_myChanged() { manager.revision++ }
        function onLists_starChanged() { manager.revision++ }
    }
    Connections {
        target: PlaylistStore.localLists.lists_local
        function onCountChanged() { manager.revision++ }
        function onModelReset() { manager.revision++ }
    }
    onRevisionChanged: if (!needsLogin) PlaylistManagerState.sync(type)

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
                    selected: manager.type === modelData.type
                    tap: () => { if (manager.setType) manager.setType(modelData.type) }
                }
            }
        }
    }

    Item {
        width: manager.width
        height: Math.max(0, manager.height - MyScreen.u(100))

        Item {
            objectName: "managerLogin"
            visible: manager.needsLogin
            width: parent.width
            height: MyScreen.u(300)
            MyBtn {
                anchors.centerIn: parent
                objectName: "managerLoginButton"
                text: " 登录账号 "
                svgImg: "addition"
                tap: () => MyRoute.toNamed("/user/login")
            }
        }

        // One list per group, made while its tab is chosen (its store lives on).
        Repeater {
            model: [0, 1, 2]
            Loader {
                id: slot
                required property int modelData
                anchors.fill: parent
                active: !manager.needsLogin && manager.type === modelData
                sourceComponent: PlayListsDetail {
                    objectName: "managerList" + slot.modelData
                    ctrl: PlaylistManagerState.listOf(slot.modelData)
                    empty: slot.modelData === 1 ? null : createButton
                }
            }
        }
    }

    Component {
        id: createButton
        Item {
            objectName: "managerEmpty"
            width: parent ? parent.width : 0
            height: MyScreen.u(300)
            MyBtn {
                anchors.centerIn: parent
                objectName: "managerCreate"
                text: manager.type === 2 ? "创建本地歌单" : "创建在线歌单"
                svgImg: "addition"
                tap: () => PlaylistManagerState.createIn(manager.type)
            }
        }
    }
}
