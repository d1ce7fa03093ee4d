import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The landscape Default layout's side rail: one tab button every 200 units (100 units, raised
// and selected while its tab shows): more, lyric, cover, queue, comments.
Flickable {
    id: rail
    objectName: "musicWarpRail"
    contentHeight: buttons.height
    boundsBehavior: Flickable.DragOverBounds
    clip: true
    Column {
        id: buttons
        width: rail.width
        Repeater {
            model: ["moreBtn", "lyric_d", "music", "playlist_l", "comment"]
            Item {
                required property int index
                required property string modelData
                width: buttons.width
                height: MyScreen.u(200)
                MyBtn {
                    objectName: "musicWarpRailButton" + parent.index
                    anchors.centerIn: parent
                    size: 100
                    selected: MusicWarpState.currentIndex === parent.index
                    shadow: selected
                    svgName: parent.index === 0 ? (selected ? "moreBtn_l" : "moreBtn_d") : parent.modelData
                    tap: () => MusicWarpState.setCurrentIndex(parent.index)
                }
            }
        }
    }
}
