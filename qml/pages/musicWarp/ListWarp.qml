import QtQuick

// Placeholder for the now-playing play-queue tab (tab 3). The page sizes it by anchors or width/height
// and passes: tabIndex (int, this tab's index, 3) and isColumn (bool, true while the page's
// layout is portrait: view width ÷ view height below 1.0).
Item {
    objectName: "ListWarp"
    property int tabIndex: 3
    property bool isColumn: false
}
