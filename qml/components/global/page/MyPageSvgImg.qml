import QtQuick
import Tesselo.App
import Tesselo.Components

// A page picture: a rounded square image frame of edge 0.7 × min(view width ÷ 2, view height)
// (corner radius edge ÷ 7, shadow and border on), centred in the space given, always showing its
// failure view: the named svg picture with 30 units of padding.
//
// API: svgName.
Item {
    id: root
    property string svgName
    readonly property real edge: 0.7 * Math.min(MyRoute.viewWidth / 2, MyRoute.viewHeight)

    MyImage {
        anchors.centerIn: parent
        imageWidth: root.edge / MyScreen.factor
        imageHeight: root.edge / MyScreen.factor
        borderRadius: root.edge / 7 / MyScreen.factor
        showShadow: true
        showBorder: true
        src: ""
        errorComponent: Component {
            Item {
                MySvgImage {
                    anchors.fill: parent
                    anchors.margins: MyScreen.u(30)
                    name: root.svgName
                    size: (root.edge - 2 * MyScreen.u(30)) / MyScreen.factor
                }
            }
        }
    }
}
