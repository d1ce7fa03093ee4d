import QtQuick
import Tesselo.Components
import Tesselo.Tabs

// A tab button of the tab frame, centred in its cell: the home button (index 0, its picture drawn
// once per run) or the music button (index 1, "music"), drawn selected while its tab is current.
Item {
    id: cell
    required property int index
    MyBtn {
        objectName: cell.index === 0 ? "homeButton" : "musicButton"
        anchors.centerIn: parent
        svgImg: cell.index === 0 ? TabsPageState.homePicture : "music"
        selected: TabsPageState.currentIndex === cell.index
        tap: () => TabsPageState.currentIndex = cell.index
    }
}
