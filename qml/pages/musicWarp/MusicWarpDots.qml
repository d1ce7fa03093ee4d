import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The portrait pager's five page dots, 50 units apart: the current page's dot in the accent colour
// (0x66CCFF, with a border of the same colour), the others in the text colour at half opacity. A
// tap on a dot shows its tab.
Item {
    id: dots
    objectName: "musicWarpDots"
    Row {
        anchors.centerIn: parent
        spacing: MyScreen.u(50) - MyScreen.u(20)
        Repeater {
            model: 5
            Rectangle {
                required property int index
                objectName: "musicWarpDot" + index
                readonly property bool current: MusicWarpState.currentIndex === index
                width: MyScreen.u(20)
                height: width
                radius: width / 2
                color: current ? "#66ccff" : Qt.rgba(MyKitTheme.theme.textMainColor.r, MyKitTheme.theme.textMainColor.g,
                                                     MyKitTheme.theme.textMainColor.b, 0.5)
                border.color: current ? "#66ccff" : "transparent"
                TapHandler {
                    margin: MyScreen.u(15)
                    onTapped: MusicWarpState.setCurrentIndex(parent.index)
                }
            }
        }
    }
}
