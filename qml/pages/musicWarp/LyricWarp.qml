import QtQuick

// Placeholder for the now-playing lyric tab (tab 1). The page sizes it by anchors or width/height
// and passes: tabIndex (int, this tab's index, 1) and isColumn (bool, true while the page's
// layout is portrait: view width ÷ view height below 1.0).
Item {
    objectName: "LyricWarp"
    property int tabIndex: 1
    property bool isColumn: false
}
