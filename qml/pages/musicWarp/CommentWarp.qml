import QtQuick
import Tesselo.Components

// The now-playing comment tab (tab 4): "暂无评论", centred on one line.
//
// The page sizes it by anchors or width/height and passes: tabIndex (int, this tab's index, 4)
// and isColumn (bool, true while the page's layout is portrait: view width ÷ view height below
// 1.0).
Item {
    objectName: "CommentWarp"
    property int tabIndex: 4
    property bool isColumn: false

    MyTextMain {
        anchors.centerIn: parent
        width: parent.width
        text: "暂无评论"
        maxLines: 1
        horizontalAlignment: Text.AlignHCenter
    }
}
