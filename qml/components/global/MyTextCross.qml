import QtQuick

// Secondary text: regular, in the secondary text colour (the custom set's when it defines one),
// 42 sp. Properties as MyTextMain (fontWeight default Font.Normal).
Text {
    id: root
    property real fontSize: 0
    property int maxLines: 0
    property int fontWeight: Font.Normal
    property var shadows: null
    readonly property real defaultFontSize: 42

    color: MyKitTheme.colorOr("textCrossColor", MyKitTheme.theme.textCrossColor)
    font.pixelSize: MyScreen.u(fontSize > 0 ? fontSize : defaultFontSize)
    font.weight: fontWeight
    maximumLineCount: maxLines > 0 ? maxLines : 2147483647
    elide: maxLines > 0 ? Text.ElideRight : Text.ElideNone
    wrapMode: maxLines === 1 ? Text.NoWrap : Text.Wrap
    style: shadows && shadows.length > 0 ? Text.Raised : Text.Normal
    styleColor: shadows && shadows.length > 0 ? shadows[0].color : "transparent"
}
