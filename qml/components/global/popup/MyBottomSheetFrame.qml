import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The one frame of every bottom sheet, over its C++ side `call` (MySheet_c): a modal sheet on a
// barrier of the theme's dialogBarrierColor. Its size comes from call.layout(available height)
// on each layout: in a column the sheet spans the width on the bottom edge with its top corners
// curved; otherwise a card of the given width 30 units above the bottom edge, all corners curved.
// A titled sheet (call.hasTitle) shows the title (inner-line title, 60 units, 20 units of line
// gap, 50 units around) and, when there is one, the description above the content, and 20 units
// below it. The barrier tap and a drag down close it only when it is dismissible. The mouse wheel
// over the sheet or its barrier never reaches the page behind.
//
// The content is call.content: a Component, or a QML file loaded with call.contentProperties; a
// content item with a `sheet` property gets `call`.
Item {
    id: frame
    objectName: "bottomSheet"
    required property var call
    anchors.fill: parent
    // Read once at opening.
    readonly property var theme: ThemeStore.mytheme
    readonly property var layoutNow: call.layout(height)

    // The wheel stays in the sheet: what its content does not take (a list at its end, a title)
    // ends here instead of scrolling the page behind.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: frame.theme.dialogBarrierColor
        opacity: sheet.shownFraction
        // The tap is this frame's alone (an exclusive grab): a sheet opened under this one, whose
        // barrier and box lie under this barrier too, never sees it.
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: frame.call.dismiss()
        }
    }

    Rectangle {
        id: sheet
        objectName: "sheetBox"
        readonly property bool column: frame.layoutNow.column
        readonly property real radius70: frame.layoutNow.radius
        width: frame.layoutNow.width < 0 ? frame.width : Math.min(frame.layoutNow.width, frame.width)
        height: Math.min(frame.layoutNow.height, frame.height)
        x: (frame.width - width) / 2
        // Where it rests, and how far the user has pulled it down.
        readonly property real restY: frame.height - height - frame.layoutNow.bottomMargin
        property real pull: 0
        property real enter: height + frame.layoutNow.bottomMargin
        y: restY + enter + pull
        readonly property real shownFraction: 1 - Math.min(1, (enter + pull) / Math.max(1, height))
        Component.onCompleted: enter = 0
        Behavior on enter { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

        color: frame.theme.dialogBackgroundColor
        radius: radius70
        clip: true
        // In a column only the top corners are curved: the bottom ones are covered.
        Rectangle {
            visible: sheet.column
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: sheet.radius70
            color: sheet.color
        }
        // A tap on the sheet stays in it (never reaching the barrier under it); a drag still
        // takes over for the pull below.
        TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds }
        DragHandler {
            id: drag
            target: null
            enabled: frame.call.dismissible
            yAxis.enabled: true
            xAxis.enabled: false
            onTranslationChanged: sheet.pull = Math.max(0, translation.y)
            onActiveChanged: {
                if (active)
                    return
                if (sheet.pull > sheet.height / 4)
                    frame.call.dismiss()
                else
                    sheet.pull = 0
            }
        }

        Column {
            id: head
            width: parent.width
            visible: frame.call.hasTitle
            height: visible ? implicitHeight : 0
            MyTextInnerLine {
                objectName: "sheetTitle"
                x: MyScreen.u(50)
                y: 0
                width: parent.width - 2 * MyScreen.u(50)
                height: implicitHeight + 2 * MyScreen.u(50)
                text: frame.call.title
                fontSize: 60
                gap: 20
                alignment: Text.AlignHCenter
            }
            Item {
                objectName: "sheetDepict"
                visible: frame.call.showDepict
                width: parent.width
                height: visible ? depictText.implicitHeight + 2 * MyScreen.u(30) : 0
                MyTextCross {
                    id: depictText
                    x: MyScreen.u(50)
                    y: MyScreen.u(30)
                    width: parent.width - 2 * MyScreen.u(50)
                    text: frame.call.depict
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }

        Loader {
            id: content
            objectName: "sheetContent"
            anchors { left: parent.left; right: parent.right; top: head.bottom; bottom: parent.bottom }
            anchors.bottomMargin: frame.call.hasTitle ? MyScreen.u(20) : 0
            Component.onCompleted: {
                const c = frame.call.content
                if (c && typeof c === "object" && c.createObject !== undefined)
                    sourceComponent = c
                else if (c)
                    setSource(c, frame.call.contentProperties)
            }
            onLoaded: if ("sheet" in item) item.sheet = frame.call
        }
    }
}
