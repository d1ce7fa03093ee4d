import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components
import Tesselo.Tabs

// The music tab, by the view ratio (switching without animation): below 1, a column of a 60-unit
// gap, the favourites row, a 60-unit gap and the playlist manager; from 1 up, two halves — the
// gap, the favourites row and the control block, beside the playlist manager 75 units below its
// top. The favourites row (BuildPlaylistFavory) and the manager (BuildPlaylistManager, its group
// the tab's stored choice) are the song lists'.
Item {
    id: music
    objectName: "musicPage"

    MyAdaptiveVHLayout {
        anchors.fill: parent
        animations: false
        narrowBody: Component {
            Column {
                objectName: "musicColumn"
                Item { width: 1; height: MyScreen.u(60) }
                BuildPlaylistFavory { id: favory; width: parent.width }
                Item { width: 1; height: MyScreen.u(60) }
                BuildPlaylistManager {
                    width: parent.width
                    height: parent.height - favory.height - 2 * MyScreen.u(60)
                    type: MusicPageState.playlistContentType
                    setType: t => MusicPageState.playlistContentType = t
                }
            }
        }
        wideBody: Component {
            Column {
                objectName: "musicFirstHalf"
                Item { width: 1; height: MyScreen.u(60) }
                BuildPlaylistFavory { id: favory; width: parent.width }
                MusicControlBlock {
                    width: parent.width
                    height: parent.height - favory.height - MyScreen.u(60)
                }
            }
        }
        wideSecondaryBody: Component {
            Item {
                BuildPlaylistManager {
                    anchors.fill: parent
                    anchors.topMargin: MyScreen.u(75)
                    type: MusicPageState.playlistContentType
                    setType: t => MusicPageState.playlistContentType = t
                }
            }
        }
    }
}
