import QtQuick
import Tesselo.View

// Markdown text (a change log, a help text): headings 1–6 bold in the main colour at 56, 52,
// 48, 44, 40 and 36 sp; paragraphs and lists in the secondary colour at 42 sp; links and inline
// code in the accent colour (the code on the secondary colour at 0.2 opacity); quotes and code
// blocks on backgroundColorCross. The text is not selectable. A tapped link opens in the
// system's browser when it is an http, https or mailto address; others do nothing (and are
// logged).
//
// Properties: markdown, padding (design units on every side; -1 = 50 left and right, 70 above
// and below), shrink (default false: scrolls; true: as high as its content, never scrolls),
// bounce (default true).
Flickable {
    id: root
    property string markdown
    property real padding: -1
    property bool shrink: false
    property bool bounce: true

    readonly property real _ph: padding >= 0 ? MyScreen.u(padding) : MyScreen.u(50)
    readonly property real _pv: padding >= 0 ? MyScreen.u(padding) : MyScreen.u(70)
    readonly property var _theme: MyKitTheme.theme
    readonly property color _cross: MyKitTheme.theme.textCrossColor

    implicitHeight: body.implicitHeight + 2 * _pv
    interactive: !shrink
    clip: !shrink
    boundsBehavior: bounce ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
    contentWidth: width
    contentHeight: body.implicitHeight + 2 * _pv

    Text {
        id: body
        objectName: "markdownBody"
        x: root._ph
        y: root._pv
        width: root.width - 2 * root._ph
        wrapMode: Text.Wrap
        textFormat: Text.RichText
        text: MyKit.markdownHtml(root.markdown, {
            mainColor: root._theme.textMainColor,
            crossColor: root._cross,
            linkColor: root._theme.primaryColor,
            codeBackground: Qt.rgba(root._cross.r, root._cross.g, root._cross.b, 0.2),
            blockBackground: root._theme.backgroundColorCross,
            headingPx: [56, 52, 48, 44, 40, 36].map(n => MyScreen.u(n)),
            bodyPx: MyScreen.u(42)
        })
        onLinkActivated: link => MyKit.openLink(link)

        HoverHandler { cursorShape: body.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
    }
}
