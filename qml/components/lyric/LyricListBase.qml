import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The scrolling list of one lyric text: a row per line, the highlighted line (and its
// translation with it) in the scroll style's current-line look, the others in its other-line
// look. Where the list stands is its scroll controller's (a LyricScrollController): the list
// attaches itself to it while shown, tells it its height, and carries out its scroll requests —
// the top of a row at alignment × the height from the top (for a row past the end, the last
// row's bottom there), animated over the time asked. A change of its size, once settled, goes to
// the controller (viewResized), which puts the line back. A vertical drag or a wheel turn on the
// list pauses the controller's auto-scroll; a tap on a line resumes it and seeks the player to
// the line (LyricLinesModel.seekMsOf, less the offset, plus 50 ms).
//
// A row lays out its line's `shown` text (LyricLinesModel::shownText: a line of thousands of
// characters is cut there), so that no line, however long, holds the event loop.
//
// Sizes: text units and design units of MyScreen; the rows are built ahead for 5 × 150 units
// beyond the view so that stepped scrolls find them ready. With `animated`, a line's change of
// look eases out over 150 ms by a scale of its text (the new size is laid out once) and a fade
// of its colour, and spacing changes ease too; without it they apply at once. Nothing moves
// while nothing changes.
//
// Properties: controller (LyricScrollController), model (LyricLinesModel), topInset, bottomInset
// (px), highlightIndex, edgeFade, animated, offset (seconds, the global and the song's),
// fontScale (0: none; else both sizes, and half the padding, scaled), seek (function(ms)), style
// (the scroll lyric style).
Item {
    id: base
    objectName: "lyricListBase"

    property var controller: null
    property var model: null
    property real topInset: 0
    property real bottomInset: 0
    property int highlightIndex: -1
    property bool edgeFade: false
    property bool animated: false
    property real offset: 0
    property real fontScale: 0
    property var seek: ms => LyricStore.seekMs(ms)
    // The scroll lyric style (LyricStore.scrollStyle); its defaults without a lyric store.
    property var style: typeof LyricStore !== "undefined" && LyricStore ? LyricStore.scrollStyle
                      : ({ fontSize: 60, selectFontSize: 75, fontColor: null, selectFontColor: null, itemLinePadding: 50,
                           isBlod: false, isBlodSelect: true, textAlign: 2 })
    readonly property real scaleOf: fontScale > 0 ? fontScale : 1
    readonly property real currentSize: MyScreen.u(style.selectFontSize * scaleOf)
    readonly property real otherSize: MyScreen.u(style.fontSize * scaleOf)
    readonly property color currentColor: style.selectFontColor ? style.selectFontColor
                                        : MyKitTheme.colorOr("textMainColor", MyKitTheme.theme.textMainColor)
    readonly property color otherColor: style.fontColor ? style.fontColor
                                      : MyKitTheme.colorOr("textCrossColor", MyKitTheme.theme.textCrossColor)
    readonly property int currentWeight: style.isBlodSelect ? Font.Bold : Font.Normal
    readonly property int otherWeight: style.isBlod ? Font.Bold : Font.Normal
    readonly property int textAlign: style.textAlign === 1 ? Text.AlignLeft : style.textAlign === 3 ? Text.AlignRight
                                                                                                     : Text.AlignHCenter
    // The padding above and below a line, in design units.
    readonly property real linePaddingUnits: style.itemLinePadding * (fontScale > 0 ? 0.5 : 1)
    readonly property real side: MyScreen.u(50)
    readonly property alias list: list

    function tapLine(index) {
        if (controller)
            controller.resumeAutoScroll()
        if (model && seek)
            seek(model.seekMsOf(index, base.offset))
    }

    // Where row i's top (past: its bottom) stands in the list's content, read from the rows the
    // list has built: the row itself or, for its top, the row above it; NaN when neither is built.
    function builtEdge(i, past) {
        const item = list.itemAtIndex(i)
        if (item)
            return past ? item.y + item.height : item.y
        const above = past ? null : list.itemAtIndex(i - 1)
        return above ? above.y + above.height : NaN
    }

    // The row's top (a row past the end: the last row's bottom) at alignment × height.
    //
    // The list knows the places of the rows it has built (those in view and the cache around
    // them); it places the others by the average height of the built ones, and builds the rows
    // it scrolls onto next to those it holds. A target taken from a row built where an estimate
    // put it, reached by scrolling from far away, is missed by the estimate's error: with a line
    // wrapped over many rows of text among short ones, by more than the view is high. So the
    // target is read from built rows and reached through built rows. A request comes right after
    // a change of the highlighted line, whose row has just grown or shrunk: the rows are laid out
    // anew before they are read. Only a row far from every built one is built where the list
    // estimates it, and the scroll then starts half a height from the target at most, inside the
    // rows built around it.
    function scrollTo(index, alignment, ms) {
        const n = list.count
        if (n === 0)
            return
        scroll.stop()
        list.forceLayout()
        const past = index >= n
        const row = Math.max(0, Math.min(n - 1, index))
        const before = list.contentY
        let edge = base.builtEdge(row, past)
        const far = isNaN(edge)
        if (far) {
            list.positionViewAtIndex(row, ListView.Beginning)
            edge = base.builtEdge(row, past)
            if (isNaN(edge)) {
                list.contentY = before
                return
            }
        }
        const lowest = list.originY - list.topMargin
        const highest = Math.max(lowest, list.originY + list.contentHeight + list.bottomMargin - list.height)
        const target = Math.max(lowest, Math.min(highest, edge - alignment * list.height))
        const from = far ? target + Math.max(-list.height / 2, Math.min(list.height / 2, before - target)) : before
        if (ms > 0 && Math.abs(target - from) > 0.5) {
            list.contentY = from
            scroll.from = from
            scroll.to = target
            scroll.duration = ms
            scroll.start()
        } else {
            list.contentY = target
        }
    }

    function attach() {
        if (!controller)
            return
        controller.setViewAttached(base, base.visible && list.count > 0)
        controller.unit = MyScreen.factor
        controller.viewHeight = base.height
    }
    // A change of size lays the rows out anew (the text wraps elsewhere, and its sizes follow the
    // window's), which moves the line the list was scrolled to. A live resize changes the size
    // many times in one turn of the event loop: the controller hears of it once, after them.
    function resized() {
        if (!controller || !base.visible)
            return
        controller.unit = MyScreen.factor
        controller.viewResized()
    }
    onVisibleChanged: attach()
    onWidthChanged: Qt.callLater(base.resized)
    onHeightChanged: {
        if (controller)
            controller.viewHeight = height
        Qt.callLater(base.resized)
    }
    onControllerChanged: attach()
    Component.onCompleted: attach()
    Component.onDestruction: if (controller) controller.setViewAttached(base, false)

    Connections {
        target: base.controller
        function onScrollRequested(index, alignment, ms) { base.scrollTo(index, alignment, ms) }
    }

    NumberAnimation {
        id: scroll
        target: list
        property: "contentY"
        easing.type: Easing.OutCubic
    }

    ListView {
        id: list
        objectName: "lyricList"
        anchors.fill: parent
        model: base.model
        clip: true
        topMargin: base.topInset
        bottomMargin: base.bottomInset
        boundsBehavior: Flickable.DragAndOvershootBounds
        flickableDirection: Flickable.VerticalFlick
        cacheBuffer: Math.max(0, MyScreen.u(5 * 150))
        // No current row: a ListView otherwise makes row 0 current, keeps it built wherever the
        // list stands, and moves a highlight item of its own after it at 400 px a second. Among
        // thousands of rows the current row's place is an estimate that a far scroll shifts by
        // thousands of pixels, and the highlight, drawn or not, then takes half a minute to get
        // there, a frame at a time.
        currentIndex: -1
        keyNavigationEnabled: false
        onCountChanged: base.attach()
        onMovementStarted: if (base.controller) base.controller.pauseAutoScroll()

        delegate: Item {
            id: row
            required property int index
            required property string shown
            required property bool isTranslate
            required property bool hasTranslate
            readonly property bool lit: index === base.highlightIndex || (hasTranslate && base.highlightIndex === index + 1)
            // Eased in design units: a new padding of the style eases, while a new size of the
            // unit (the window's) applies at once, as it does to the text, and leaves the rows
            // where a scroll put them.
            property real topPadUnits: isTranslate ? 0 : base.linePaddingUnits
            property real bottomPadUnits: hasTranslate ? 0 : base.linePaddingUnits
            readonly property real topPad: MyScreen.u(topPadUnits)
            readonly property real bottomPad: MyScreen.u(bottomPadUnits)
            objectName: "lyricLine" + index
            width: ListView.view ? ListView.view.width : 0
            height: topPad + text.height + bottomPad

            Behavior on topPadUnits { enabled: base.animated; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Behavior on bottomPadUnits { enabled: base.animated; NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

            onLitChanged: {
                if (!base.animated || base.currentSize <= 0 || base.otherSize <= 0)
                    return
                grow.from = lit ? base.otherSize / base.currentSize : base.currentSize / base.otherSize
                grow.restart()
            }

            Text {
                id: text
                objectName: "lyricText"
                x: base.side
                y: row.topPad
                width: Math.max(0, row.width - 2 * base.side)
                text: row.shown
                wrapMode: Text.Wrap
                horizontalAlignment: base.textAlign
                font.pixelSize: row.lit ? base.currentSize : base.otherSize
                font.weight: row.lit ? base.currentWeight : base.otherWeight
                color: row.lit ? base.currentColor : base.otherColor
                transformOrigin: base.textAlign === Text.AlignLeft ? Item.TopLeft
                               : base.textAlign === Text.AlignRight ? Item.TopRight : Item.Top
                Behavior on color { enabled: base.animated; ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
                NumberAnimation on scale { id: grow; running: false; to: 1; duration: 150; easing.type: Easing.OutCubic }
            }

            TapHandler { onTapped: base.tapLine(row.index) }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }

    MyListMask {
        objectName: "lyricMask"
        anchors.fill: parent
        visible: base.edgeFade
    }
}
