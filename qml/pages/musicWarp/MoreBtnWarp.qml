import QtQuick

// Placeholder for the now-playing more panel (tab 0). The page sizes it by anchors or width/height
// and passes: tabIndex (int, this tab's index, 0) and isColumn (bool, true while the page's
// layout is portrait: view width ÷ view height below 1.0).
Item {
    objectName: "MoreBtnWarp"
    property int tabIndex: 0
    property bool isColumn: false
}
