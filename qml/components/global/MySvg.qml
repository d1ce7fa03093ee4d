import QtQuick
import Tesselo.View

// A tinted svg icon of the program's set ("svg/<name>.svg"): drawn at size × size (design units)
// with every painted pixel in `color`.
//
// Properties: name, size (design units, default 64), color (default 0xFFA3B4CE), fit (an
// Image.fillMode, default Image.PreserveAspectFit).
Image {
    id: root
    property string name
    property real size: 64
    property color color: "#ffa3b4ce"
    property int fit: Image.PreserveAspectFit

    readonly property real px: MyScreen.u(size)
    width: px
    height: px
    fillMode: fit
    smooth: true
    source: name === "" ? "" : MyImageKit.svgUrl(name, color)
    sourceSize: Qt.size(Math.ceil(px * Screen.devicePixelRatio), Math.ceil(px * Screen.devicePixelRatio))
}
