import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the outer sheets "导入Bili收藏夹" and "导入B站UP的视频": two mode labels, the
// input with its "download" button, and the list of folders or collections (each row its
// position, its title with a second line, and a count tag). A tap on a row opens its video sheet
// and this sheet stays. Narrow: header above the list; wide: side by side. The rules are
// BiliStarImportCtrl's and BiliUpImportCtrl's.
//
// Properties: importer, sheet (set by the sheet frame), isStar (the favourites' labels).
Item {
    id: root
    property var sheet: null
    property var importer: null
    property bool isStar: true
    readonly property bool wide: !MyAdaptiveVH.isColumn   // by the window: a low sheet is wider than high in a narrow one too
    // The first label selected: user-id mode, or the uploads tab.
    readonly property bool firstMode: isStar ? importer.userMode : !importer.foldersTab
    implicitHeight: MyScreen.u(1100)

    Connections {
        target: root.importer
        function onCloseRequested() { if (root.sheet) root.sheet.close(true) }
    }
    MouseArea { anchors.fill: parent; z: -1; onPressed: mouse => { root.forceActiveFocus(); mouse.accepted = false } }

    function setMode(first) {
        if (isStar) importer.userMode = first; else importer.foldersTab = !first
    }

    component Header: Column {
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScreen.u(60)
            MyTextLine {
                objectName: "biliFolderMode1"
                text: root.isStar ? "bili用户uid" : "Ta的投稿"
                selected: root.firstMode
                tap: () => root.setMode(true)
            }
            MyTextLine {
                objectName: "biliFolderMode2"
                text: root.isStar ? "bili收藏夹id" : "Ta的合集/列表"
                selected: !root.firstMode
                tap: () => root.setMode(false)
            }
        }
        MyInput {
            objectName: "biliFolderInput"
            width: parent.width
            margin: 20
            holder: root.importer.input
            labelText: !root.isStar ? "请输入b站UP的UID" : root.importer.userMode ? "请输入bili用户uid" : "请输入bili收藏夹id"
            onSubmitted: root.importer.lookup()
            trailing: Component { MyBtn { objectName: "biliFolderLookup"; svgName: "download"; shadow: false; asyncTap: () => root.importer.lookup() } }
        }
    }
    component Folders: MyListWidget {
        controller: root.importer.list
        empty: Component { MyTextCross { text: "空空如也~"; horizontalAlignment: Text.AlignHCenter } }
        itemInfo: Component {
            Column {
                property var item
                property int index
                x: MyScreen.u(30)
                spacing: MyScreen.u(10)
                MyTextMain {
                    width: parent.width - MyScreen.u(30)
                    text: item ? (index + 1) + ": " + item.title : ""
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
                MyTextCross {
                    width: parent.width - MyScreen.u(30)
                    visible: !!item && item.subtitle !== ""
                    text: item ? item.subtitle : ""
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
            }
        }
        itemTags: Component { SongNumTag { property var item; count: item ? item.count : 0 } }
    }
    Loader { anchors.fill: parent; sourceComponent: root.wide ? wideLayout : narrowLayout }
    Component {
        id: narrowLayout
        Column {
            Header { id: narrowHeader; width: parent.width }
            Folders { width: parent.width; height: parent.height - narrowHeader.height }
        }
    }
    Component {
        id: wideLayout
        Row {
            Header { width: parent.width / 2 }
            Folders { width: parent.width / 2; height: parent.height }
        }
    }
}
