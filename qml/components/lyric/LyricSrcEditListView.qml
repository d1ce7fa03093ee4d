import QtQuick
import Tesselo.App
import Tesselo.View
import Tesselo.Components

// The timing editor's list of lines: each row the time cell (framed in the accent colour on the
// highlighted line; a tap asks for a new time through `timeTapped`), the line's text (accent on
// the highlighted line; in edit mode a tap edits it, and the highlighted row is framed), and
// outside edit mode the actions "location" (highlight) and "playMedia_hollow" (play from here).
// Empty: "空空如也~" and "添加歌词内容".
//
// Properties: editor (the editor, a LyricSrcEditListCtrl). Signal: timeTapped(index).
MyListWidget {
    id: view
    objectName: "lyricSrcEditList"
    property var editor: null
    signal timeTapped(int index)
    readonly property color accent: "#66CCFF"
    controller: editor ? editor.list : null
    itemInfo: Component {
        Row {
            id: row
            property var item
            property int index
            property bool editing
            readonly property bool current: index === view.editor.playIndex
            spacing: MyScreen.u(20)
            height: MyScreen.u(150)
            Rectangle {
                objectName: "lineTime" + row.index
                anchors.verticalCenter: parent.verticalCenter
                width: timeText.width + MyScreen.u(30)
                height: timeText.height + MyScreen.u(16)
                radius: MyScreen.u(10)
                color: "transparent"
                border.width: row.current ? MyScreen.u(3) : 0
                border.color: view.accent
                MyTextMain {
                    id: timeText
                    anchors.centerIn: parent
                    text: row.item ? row.item.timeText : ""
                    fontWeight: Font.Normal
                }
                TapHandler { onTapped: view.timeTapped(row.index) }
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, (row.parent ? row.parent.width : 0) - x - MyScreen.u(20))
                height: lineText.height + MyScreen.u(16)
                color: "transparent"
                border.width: row.current && row.editing ? MyScreen.u(3) : 0
                border.color: view.accent
                MyTextMain {
                    id: lineText
                    objectName: "lineText" + row.index
                    anchors.verticalCenter: parent.verticalCenter
                    x: MyScreen.u(10)
                    width: parent.width - MyScreen.u(20)
                    text: row.item ? row.item.content : ""
                    color: row.current ? view.accent : MyKitTheme.colorOr("textMainColor", MyKitTheme.theme.textMainColor)
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
                TapHandler { enabled: row.editing; onTapped: view.editor.editLineText(row.index) }
            }
        }
    }
    itemActions: Component {
        Row {
            property var item
            property int index
            property bool editing
            visible: !editing
            width: editing ? 0 : implicitWidth
            MyBtn { objectName: "lineLocate"; shadow: false; size: 100; svgName: "location"; tap: () => view.editor.setPlayIndex(parent.index) }
            MyBtn { objectName: "linePlay"; shadow: false; size: 100; svgName: "playMedia_hollow"; tap: () => view.editor.setCurrentToItem(parent.index) }
        }
    }
    empty: Component {
        Item {
            objectName: "lyricSrcEditEmpty"
            width: parent ? parent.width : 0
            height: MyScreen.u(600)
            Column {
                anchors.centerIn: parent
                spacing: MyScreen.u(50)
                MyTextCross { anchors.horizontalCenter: parent.horizontalCenter; text: MyViewStr.text("tip_lyrics_empty") }
                MyBtn {
                    objectName: "lyricSrcEditAddEmpty"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "添加歌词内容"
                    svgName: "addition"
                    asyncTap: () => view.editor.addFromEmpty()
                }
            }
        }
    }
}
