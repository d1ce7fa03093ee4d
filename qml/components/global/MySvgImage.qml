import QtQuick
import Tesselo.View

// An svg picture of the program's set ("svg/img/<name>.svg") in its own colours, at size × size
// (design units). In a night theme, when `dimmed` is set, the theme's dimming colour (black at
// 0.5 opacity when the theme gives none) lies over its painted pixels; light themes never dim.
//
// Properties: name, size (default 64), fit (default Image.PreserveAspectFit), dimmed (default:
// the theme store's night-image-dimming setting).
Image {
    id: root
    property string name
    property real size: 64
    property int fit: Image.PreserveAspectFit
    property bool dimmed: MyKitTheme.nightImageDimming

    readonly property real px: MyScreen.u(size)
    readonly property var dimColor: dimmed && MyKitTheme.isNight ? (MyKitTheme.dimColor || Qt.rgba(0, 0, 0, 0.5)) : undefined
    width: px
    height: px
    fillMode: fit
    smooth: true
    source: name === "" ? "" : MyImageKit.svgImageUrl(name, dimColor === undefined ? "transparent" : dimColor)
    sourceSize: Qt.size(Math.ceil(px * Screen.devicePixelRatio), Math.ceil(px * Screen.devicePixelRatio))
}
