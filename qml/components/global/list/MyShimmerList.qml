import QtQuick
import Tesselo.Stores
import Tesselo.Components

// The loading placeholders of a list: the header, then `rows` rows of the fixed height, each a
// square block, two bars and a small block, all shimmering together from one animation that runs
// only while the list is shown: visible, in a window that is not minimised.
ListView {
    id: shimmer
    property int rows: 5
    property real rowHeight: MyScreen.u(220)
    property real sweep: 0
    readonly property bool shown: visible && Window.window !== null && Window.visibility !== Window.Minimized
                                  && Window.visibility !== Window.Hidden

    objectName: "mylist-loading"
    model: rows
    interactive: false
    boundsBehavior: Flickable.StopAtBounds

    NumberAnimation on sweep {
        from: -0.3; to: 1.3; duration: 1500
        loops: Animation.Infinite
        running: shimmer.shown && shimmer.width > 0
    }

    delegate: Item {
        objectName: "shimmerRow"
        width: ListView.view.width
        height: shimmer.rowHeight
        readonly property real h: height
        Row {
            anchors.fill: parent
            spacing: MyScreen.u(30)
            MyShimmerItem {
                anchors.verticalCenter: parent.verticalCenter
                width: MyScreen.u(160); height: width; radius: MyScreen.u(35)
                ownAnimation: false; phase: shimmer.sweep
            }
            // Two bars a third of the row high, spaced evenly.
            Column {
                width: parent.width - MyScreen.u(160) - h / 2 - 2 * parent.spacing
                height: h
                topPadding: h / 9
                spacing: h / 9
                MyShimmerItem {
                    width: parent.width / 3; height: h / 3; radius: MyScreen.u(15)
                    ownAnimation: false; phase: shimmer.sweep
                }
                MyShimmerItem {
                    width: parent.width * 3 / 4; height: h / 3; radius: MyScreen.u(15)
                    ownAnimation: false; phase: shimmer.sweep
                }
            }
            MyShimmerItem {
                anchors.verticalCenter: parent.verticalCenter
                width: h / 2; height: width; radius: MyScreen.u(20)
                ownAnimation: false; phase: shimmer.sweep
            }
        }
    }
}
