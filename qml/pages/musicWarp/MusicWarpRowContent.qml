import QtQuick
import QtQuick.Layouts
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The landscape body of every layout, 30 units in from either side: the cover area taking the
// remaining height, then a bottom block of the one-line lyric (when `miniLyric`), the time row
// (position · tags · duration, 170 units with the seek bar) and the control bar. While the
// Default layout shows tab 2 (`narrowBottom`) the bottom block is max(0.6 × the width, 1200
// units) wide, limited by the width.
//
// The cover area: with M the smaller of its width and height, the cover view of side M ÷ (1 + s),
// s = M ÷ 500 units ÷ 15 held to [0.02, 0.2] (MusicWarpState.rowIconSide), centred. A horizontal
// swipe there (100 px/s or more) goes from tab 2 to 1 (right) or 3 (left), or from any other tab
// back to 2 (right).
Item {
    id: content
    objectName: "musicWarpRowContent"
    property bool miniLyric: false
    property bool hideAll: false
    property bool narrowBottom: false
    property bool immersion: false
    property bool live: false
    property real viewHeight: height

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: MyScreen.u(30)
        anchors.rightMargin: MyScreen.u(30)
        spacing: 0

        Item {
            id: iconArea
            objectName: "musicWarpRowIcon"
            Layout.fillWidth: true
            Layout.fillHeight: true
            WarpIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                size: MusicWarpState.rowIconSide(iconArea.width, iconArea.height, MyScreen.factor)
            }
            MusicWarpSwipe {
                onSwiped: velocity => MusicWarpState.rowIconSwipeEnd(velocity)
            }
        }

        ColumnLayout {
            id: bottom
            spacing: 0
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: content.narrowBottom
                                   ? Math.min(parent.width, Math.max(0.6 * parent.width, MyScreen.u(1200)))
                                   : parent.width
            MusicWarpMiniLyric {
                Layout.fillWidth: true
                visible: content.miniLyric
                live: content.live
            }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: MyScreen.u(170)
                RowLayout {
                    id: timeRow
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    height: MyScreen.u(100)
                    AudioProgressCurrent { Layout.preferredWidth: MyScreen.u(160) }
                    MusicWarpTag { Layout.fillWidth: true; Layout.fillHeight: true }
                    AudioProgressDuration { Layout.preferredWidth: MyScreen.u(160) }
                }
                AudioProgressBase {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                }
            }
            MusicWarpCtrlBar {
                Layout.fillWidth: true
                hideAll: content.hideAll
                column: false
                immersion: content.immersion
                viewHeight: content.viewHeight
            }
        }
    }
}
