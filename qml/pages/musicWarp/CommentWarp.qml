import QtQuick

// Placeholder for the now-playing comment tab (tab 4). The page sizes it by anchors or width/height
// and passes: tabIndex (int, this tab's index, 4) and isColumn (bool, true while the page's
// layout is portrait: view width ÷ view height below 1.0).
Item {
    objectName: "CommentWarp"
    property int tabIndex: 4
    property bool isColumn: false
}
