import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components
import Tesselo.Tabs

// The home tab: the account card, and below it the source grid — cells at most 600 units wide,
// twice as wide as high, 50 units apart and 50 from every edge, each a raised button with a
// picture and a text. The entries follow the plugin switches (rebuilt on each change of the
// installed plugins); an entry that needs a user refuses a signed-out one with a toast
// (HomePageState).
Item {
    id: home
    objectName: "homePage"
    readonly property var entries: PluginsStore.enableWebdav, PluginsStore.enableMusicCloud, PluginsStore.enableScreenMask,
                                   HomePageState.entries()

    Column {
        anchors.fill: parent
        anchors.leftMargin: MyScreen.u(30)
        anchors.rightMargin: MyScreen.u(30)
        anchors.topMargin: MyScreen.u(50)
        TabsUserCard { width: parent.width }
        GridView {
            id: grid
            objectName: "srcGrid"
            // Each cell carries half the gap on each side, and the grid half a gap more: the
            // cells are 50 units apart and 50 from the edges. Its cells fill its width exactly
            // (the view fits only whole cells in it).
            readonly property real gap: MyScreen.u(50)
            readonly property int columns: Math.max(1, Math.ceil(width / (MyScreen.u(600) + gap)))
            readonly property real cellW: cellWidth - gap
            x: gap / 2
            width: parent.width - gap
            height: parent.height - MyScreen.u(250)
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            topMargin: gap / 2
            bottomMargin: gap / 2
            cellWidth: Math.floor(width / columns * 100) / 100
            cellHeight: cellW / 2 + gap
            model: home.entries
            delegate: Item {
                required property var modelData
                required property int index
                width: grid.cellWidth
                height: grid.cellHeight
                // The button fills its cell: a long name is elided, never widens the button.
                MyBtn {
                    objectName: "srcEntry" + index
                    anchors.centerIn: parent
                    width: grid.cellW
                    height: grid.cellW / 2
                    size: 220
                    svgImg: modelData.picture
                    text: modelData.text
                    tap: () => HomePageState.tap(modelData)
                }
            }
        }
    }
}
