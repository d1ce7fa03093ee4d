import QtQuick

// Main text: bold, in the main text colour (the custom set's when it defines one), 50 sp.
//
// Properties: text, fontSize (sp; 0 = 50), maxLines (0 = no limit), color (unset = the role's),
// fontWeight (default Font.Bold), shadows (a list of {color, dx, dy, blur}; the first is drawn
// as a raised shadow), plus every Text property (horizontalAlignment, elide …).
Text {
    id: root
    property real fontSize: 0
    property int maxLines: 0
    property int fontWeight: Font.Bold
    property var shadows: null
    readonly property real defaultFontSize: 50

    color: MyKitTheme.colorOr("textMainColor", MyKitTheme.theme.textMainColor)
    font.pixelSize: MyScreen.u(fontSize > 0 ? fontSize : defaultFontSize)
    font.weight: fontWeight
    maximumLineCount: maxLines > 0 ? maxLines : 2147483647
    elide: maxLines > 0 ? Text.ElideRight : Text.ElideNone
    wrapMode: maxLines === 1 ? Text.NoWrap : Text.Wrap
    style: shadows && shadows.length > 0 ? Text.Raised : Text.Normal
    styleColor: shadows && shadows.length > 0 ? shadows[0].color : "transparent"
}
