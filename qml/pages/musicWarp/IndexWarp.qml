import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components
import Tesselo.MusicWarp

// The now-playing cover tab (tab 2). Landscape: nothing (the landscape layouts show the cover in
// their row content). Portrait: the cover, and under it the short lyric unless the mini-lyric
// setting hides it in portrait; the sizes are IndexWarpRules'.
//
// The page sizes it by anchors or width/height and passes: tabIndex (int, this tab's index, 2),
// isColumn (bool, true while the page's layout is portrait: view width ÷ view height below 1.0)
// and cover (a Component of the cover view with a `size` property in logical pixels; by default
// the page's cover view, WarpIcon).
Item {
    id: tab
    objectName: "IndexWarp"
    property int tabIndex: 2
    property bool isColumn: false
    property Component cover: defaultCover

    // Without a lyric store (a page shown on its own) there is no lyric.
    readonly property bool hasLyric: typeof LyricStore !== "undefined" && LyricStore ? LyricStore.hasLyric : false
    readonly property var sizes: IndexWarpRules.layoutOf(height, width, MyScreen.factor, hasLyric,
                                                         SettingStore.musicWarpMiniLyricShowType)

    Component {
        id: defaultCover
        WarpIcon { width: tab.width }
    }

    Column {
        objectName: "indexColumn"
        visible: tab.isColumn
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        Item {
            width: parent.width
            height: tab.sizes.coverBoxHeight
            Loader {
                objectName: "indexCover"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                active: tab.isColumn && tab.sizes.side > 0
                sourceComponent: tab.cover
                onLoaded: item.size = Qt.binding(() => tab.sizes.side)
            }
        }
        SimpleLyricBlock {
            visible: tab.sizes.showLyric && height > 0
            blockHeight: tab.sizes.lyricHeight
            gap: tab.sizes.gap
            lyricView: Component { LyricList { fontScale: 0.6 } }
        }
    }
}
