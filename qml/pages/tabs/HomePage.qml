import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components
import Tesselo.Tabs

// The home tab: the account card, and below it the source grid — cells at most 600 units wide,
// twice as wide as high, 50 units apart and 50 from every edge, each a raised button with a
// picture and a text. The entries follow the plugin switches as they are when the tab is built;
// an entry that needs a user refuses a signed-out one with a toast (HomePageState).
Item {
    id: home
    objectName: "homePage"
    readonly property var entries: HomePageState.entries()

    Column {
        anchors.fill: parent
        anchors.leftMargin: MyScreen.u(30)
        anchors.rightMargin: MyScreen.u(30)
        anchors.topMargin: MyScreen.u(50)
        TabsUserCard { width: parent.width }
        GridView {
            id: grid
            objectName: "srcGrid"
            width: parent.width
            height: parent.height - MyScreen.u(250)
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            readonly property real gap: MyScreen.u(50)
            readonly property real inner: width - 2 * gap
            readonly property int columns: Math.max(1, Math.ceil((inner + gap) / (MyScreen.u(600) + gap)))
            readonly property real cellW: (inner - (columns - 1) * gap) / columns
            leftMargin: gap
            rightMargin: gap
            topMargin: gap
            bottomMargin: gap
            cellWidth: cellW + gap
            cellHeight: cellW / 2 + gap
            model: home.entries
            delegate: Item {
                required property var modelData
                required property int index
                width: grid.cellW
                height: grid.cellW / 2
                MyBtn {
                    objectName: "srcEntry" + index
                    anchors.centerIn: parent
                    size: 220
                    svgImg: modelData.picture
                    text: modelData.text
                    tap: () => HomePageState.tap(modelData)
                }
            }
        }
    }
}
