import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "导入bili视频合集": the id input with its "download" button, the row
// "按音源去重", the parts and season of the looked-up video (all ticked) and " 取消 " / " 导入 ".
// Narrow: header, list, buttons; wide: the header with the buttons beside the list. The rules are
// BiliVideosImportCtrl's.
//
// Properties: importer (the BiliVideosImportCtrl), sheet (set by the sheet frame).
Item {
    id: root
    objectName: "biliVideosImportSheet"
    property var sheet: null
    property var importer: null
    readonly property bool wide: !MyAdaptiveVH.isColumn   // by the window: a low sheet is wider than high in a narrow one too

    MouseArea { anchors.fill: parent; z: -1; onPressed: mouse => { root.forceActiveFocus(); mouse.accepted = false } }

    component Header: Column {
        MyInput {
            objectName: "biliVideosInput"
            width: parent.width
            margin: 20
            holder: root.importer.input
            labelText: "请输入bili视频的AV号或BV号"
            hintText: "输入后点击右方按钮拉取列表"
            onSubmitted: root.importer.lookup()
            trailing: Component { MyBtn { objectName: "biliVideosLookup"; svgName: "download"; shadow: false; asyncTap: () => root.importer.lookup() } }
        }
        BiliSwitchRow { title: "按音源去重"; value: root.importer.dedup; change: v => root.importer.dedup = v }
    }
    component Buttons: Row {
        spacing: MyScreen.u(80)
        topPadding: MyScreen.u(20)
        bottomPadding: MyScreen.u(40)
        MyBtn { objectName: "biliVideosCancel"; text: " 取消 "; tap: () => root.sheet.close(false) }
        MyBtn {
            objectName: "biliVideosImport"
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
            BiliImportVideoList { width: parent.width / 2; height: parent.height; ctrl: root.importer.list }
        }
    }
}
