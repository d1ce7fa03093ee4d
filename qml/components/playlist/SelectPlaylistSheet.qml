import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the pick-a-playlist sheet (PlayListsDetail::showSelectPlaylist): the copy's
// header row "按音源去重" (when the pick has one), the favourites row, the tabs "本地歌单" and
// "我的歌单", and the tab's playlists. One column below a view ratio of 1; from 1 up the header
// and favourites on the left half, the tabs and the list on the right. A chosen playlist closes
// the sheet.
//
// Properties: pick (the PlaylistPickCtrl), sheet (set by the sheet frame).
Item {
    id: content
    objectName: "selectPlaylistSheet"

    property var sheet: null
    property var pick: null

    Connections {
        target: content.pick
        function onCloseRequested() { if (content.sheet) content.sheet.close() }
    }

    component Header: Column {
        Item {
            objectName: "dedupRow"
            visible: !!content.pick && content.pick.showDedup
            width: parent.width
            height: visible ? MyScreen.u(150) : 0
            MouseArea {
                anchors.fill: parent
                onClicked: content.pick.dedup = !content.pick.dedup
            }
            MyTextMain {
                anchors.verticalCenter: parent.verticalCenter
                x: MyScreen.u(50)
                text: "按音源去重"
                maxLines: 1
            }
            MySwitchBool {
                objectName: "dedupSwitch"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: MyScreen.u(50)
                value: !!content.pick && content.pick.dedup
                change: v => content.pick.dedup = v
            }
        }
        BuildPlaylistFavory {
            width: parent.width
            onTap: () => content.pick.tapFavory()
        }
    }

    component Lists: Column {
        id: lists
        Row {
            width: parent.width
            height: MyScreen.u(100)
            Repeater {
                model: [{ type: 2, text: "本地歌单" }, { type: 0, text: "我的歌单" }]
                Item {
                    required property var modelData
                    width: lists.width / 2
                    height: parent.height
                    MyTextLine {
                        objectName: "pickTab" + modelData.type
                        anchors.centerIn: parent
                        text: modelData.text
                        selected: !!content.pick && content.pick.tab === modelData.type
                        tap: () => content.pick.tab = modelData.type
                    }
                }
            }
        }
        Item {
            width: parent.width
            height: parent.height - MyScreen.u(100)
            Repeater {
                model: [0, 2]
                Loader {
                    id: slot
                    required property int modelData
                    anchors.fill: parent
                    active: !!content.pick && content.pick.tab === modelData
                    sourceComponent: PlayListsDetail {
                        objectName: "pickList" + slot.modelData
                        ctrl: content.pick.list
                        empty: emptyView
                    }
                }
            }
        }
    }

    Component {
        id: emptyView
        Column {
            objectName: "pickEmpty"
            width: parent ? parent.width : 0
            height: MyScreen.u(600)
            topPadding: MyScreen.u(150)
            spacing: MyScreen.u(50)
            MyTextCross {
                width: parent.width
                text: MyViewStr.texts.tip_lists_empty
                horizontalAlignment: Text.AlignHCenter
                maxLines: 1
            }
            MyBtn {
                anchors.horizontalCenter: parent.horizontalCenter
                text: content.pick && content.pick.tab === 2 ? "创建本地歌单" : "创建在线歌单"
                svgImg: "addition"
                tap: () => content.pick.createInTab()
            }
        }
    }

    MyAdaptiveVHLayout {
        anchors.fill: parent
        animations: false
        narrowBody: Component {
            Column {
                Header { id: header; width: parent.width }
                Lists { width: parent.width; height: parent.height - header.height }
            }
        }
        wideBody: Component {
            Flickable {
                contentHeight: wideHeader.height
                clip: true
                Header { id: wideHeader; width: parent.width }
            }
        }
        wideSecondaryBody: Component {
            Lists {}
        }
    }
}
