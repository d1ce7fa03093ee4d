import QtQuick

// Placeholder for the now-playing cover tab (tab 2). The page sizes it by anchors or width/height
// and passes: tabIndex (int, this tab's index, 2) and isColumn (bool, true while the page's
// layout is portrait: view width ÷ view height below 1.0).
Item {
    objectName: "IndexWarp"
    property int tabIndex: 2
    property bool isColumn: false
}
