import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the video sheets "导入Bili收藏夹" and "导入B站UP的视频": for a favourite folder its
// title, intro and count and the row "忽略失效的歌曲"; the row "按音源去重"; the videos (all ticked
// once loaded; each row its position, title and author, duration); " 取消 " / " 导入 ". Narrow:
// header, list, buttons; wide: the header with the buttons beside the list. The rules are
// BiliVideoSheetCtrl's.
//
// Properties: importer (the BiliVideoSheetCtrl), sheet (set by the sheet frame).
Item {
    id: root
    objectName: "biliVideoSheet"
    property var sheet: null
    property var importer: null
    readonly property bool wide: !MyAdaptiveVH.isColumn   // by the window: a low sheet is wider than high in a narrow one too

    component Header: Column {
        Column {
            visible: root.importer.isStar
            width: parent.width
            padding: MyScreen.u(30)
            spacing: MyScreen.u(10)
            Row {
                spacing: MyScreen.u(20)
                MyTextMain { objectName: "biliFolderTitle"; text: root.importer.folderTitle; maxLines: 1 }
                SongNumTag { count: root.importer.folderCount }
            }
            MyTextCross { width: parent.width - MyScreen.u(60); text: root.importer.folderIntro; visible: text !== ""; maxLines: 2 }
        }
        BiliSwitchRow {
            visible: root.importer.isStar
            title: "忽略失效的歌曲"
            value: root.importer.ignoreInvalid
            change: v => root.importer.ignoreInvalid = v
        }
        BiliSwitchRow { title: "按音源去重"; value: root.importer.dedup; change: v => root.importer.dedup = v }
    }
    component Buttons: Row {
        spacing: MyScreen.u(80)
        topPadding: MyScreen.u(20)
        bottomPadding: MyScreen.u(40)
        MyBtn { objectName: "biliVideoSheetCancel"; text: " 取消 "; tap: () => root.sheet.close(false) }
        MyBtn {
            objectName: "biliVideoSheetImport"
            text: " 导入 "
            selected: true
            tap: () => { root.importer.importTicked(); root.sheet.close(root.importer.result) }
        }
    }
    Loader { anchors.fill: parent; sourceComponent: root.wide ? wideLayout : narrowLayout }
    Component {
        id: narrowLayout
        Column {
            Header { id: narrowHeader; width: parent.width }
            BiliImportVideoList {
                width: parent.width
                height: parent.height - narrowHeader.height - narrowButtons.height
                ctrl: root.importer.list
                leading: "positions"
                emptyText: "空空如也"
            }
            Buttons { id: narrowButtons; anchors.horizontalCenter: parent.horizontalCenter }
        }
    }
    Component {
        id: wideLayout
        Row {
            Column {
                width: parent.width / 2
                Header { width: parent.width }
                Buttons { anchors.horizontalCenter: parent.horizontalCenter }
            }
            BiliImportVideoList {
                width: parent.width / 2
                height: parent.height
                ctrl: root.importer.list
                leading: "positions"
                emptyText: "空空如也"
            }
        }
    }
}
