import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The notice sheet's content (SettingStore.showNotice): the notice as Markdown filling the sheet
// and, below it, " 知道了 ", which marks the notice read and closes the sheet.
Item {
    id: root
    objectName: "noticeSheet"
    property var sheet: null
    property var noticeId: -1
    property string markdown

    MyMarkdown {
        objectName: "noticeText"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttonRow.top }
        markdown: root.markdown
    }
    Item {
        id: buttonRow
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: MyScreen.u(200)
        MyBtn {
            objectName: "noticeRead"
            anchors.centerIn: parent
            text: " 知道了 "
            selected: true
            tap: () => { SettingStore.readNotice(root.noticeId); if (root.sheet) root.sheet.close() }
        }
    }
}
