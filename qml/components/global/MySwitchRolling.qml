import QtQuick

// The kit's rolling switch over a few values: a rounded track of equal cells, one per value,
// and an indicator on the cell of `value` that rolls (turns as it moves) or fades to a newly
// shown value. Each cell shows iconComponent's face for its value; the indicator shows the face
// of `value` as foreground.
//
// A tap calls `tap(value)` when tap is set (and the mouse shows the click cursor); otherwise it
// picks a value: the other one of two values wherever the tap lands, the tapped cell's with more
// — and `change(picked)` gets it when it differs. While isLoading the indicator shows a turning
// activity indicator (0xFFDDE8FC, radius 10) and taps do nothing.
//
// Properties (sizes in design units; -1 = unbounded: the parent's width, or one cell):
//   value, values (list), iconComponent (a Component; its item finds parent.faceValue and
//   parent.isForeground), tap (function(value) or null), change (function(value) or null),
//   isLoading, switchHeight, switchWidth, borderWidth (-1 = the theme switch decoration's, else
//   0), indicatorWidth, indicatorHeight, transition ("rolling" or "fade"), styleFn
//   (function(value) → {indicatorColor, backgroundColor, borderColor, borderRadius,
//   indicatorBorderRadius}, each optional; the base is the accent indicator, no border colour).
Item {
    id: root
    property var value
    property var values: []
    property Component iconComponent: null
    property var tap: null
    property var change: null
    property bool isLoading: false
    property real switchHeight: 90
    property real switchWidth: 180
    property real borderWidth: -1
    property real indicatorWidth: -1
    property real indicatorHeight: -1
    property string transition: "rolling"
    property var styleFn: null

    readonly property int count: Math.max(1, values.length)
    readonly property int currentIndex: _indexOf(value)
    readonly property var style: Object.assign({ indicatorColor: MyKitTheme.theme.primaryColor, backgroundColor: "transparent",
                                                 borderColor: "transparent", borderRadius: height / 2,
                                                 indicatorBorderRadius: -1 }, styleFn ? styleFn(value) : {})
    readonly property real _border: borderWidth >= 0 ? MyScreen.u(borderWidth)
                                  : (MyKitTheme.theme.switchDecoration.hasBorderWidth
                                     ? MyKitTheme.theme.switchDecoration.borderWidthOf(MyScreen.factor) : 0)
    readonly property real _cellWidth: (width - 2 * _border) / count
    readonly property real _indW: indicatorWidth >= 0 ? Math.min(MyScreen.u(indicatorWidth), _cellWidth) : _cellWidth
    readonly property real _indH: indicatorHeight >= 0 ? Math.min(MyScreen.u(indicatorHeight), height - 2 * _border) : height - 2 * _border

    implicitWidth: switchWidth >= 0 ? MyScreen.u(switchWidth) : (parent ? parent.width : MyScreen.u(180))
    implicitHeight: MyScreen.u(switchHeight)
    width: implicitWidth
    height: implicitHeight

    function _indexOf(v) {
        for (let i = 0; i < values.length; ++i)
            if (values[i] === v)
                return i
        return -1
    }

    Rectangle {
        id: track
        anchors.fill: parent
        radius: root.style.borderRadius
        color: root.style.backgroundColor
        border.width: root._border
        border.color: root.style.borderColor
    }

    Repeater {
        model: root.values
        delegate: Loader {
            required property int index
            required property var modelData
            readonly property var faceValue: modelData
            readonly property bool isForeground: false
            x: root._border + index * root._cellWidth
            y: root._border
            width: root._cellWidth
            height: root.height - 2 * root._border
            sourceComponent: root.iconComponent
        }
    }

    Item {
        id: indicator
        objectName: "switchIndicator"
        visible: root.currentIndex >= 0
        width: root._indW
        height: root._indH
        y: (root.height - height) / 2
        x: root._border + Math.max(0, root.currentIndex) * root._cellWidth + (root._cellWidth - width) / 2
        Behavior on x {
            enabled: root.transition === "rolling" && MyKitTheme.animate(20)
            NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
        }
        rotation: root.transition === "rolling" ? Math.max(0, root.currentIndex) * 360 : 0
        Behavior on rotation {
            enabled: root.transition === "rolling" && MyKitTheme.animate(20)
            NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
        }
        opacity: 1
        SequentialAnimation {
            id: fade
            NumberAnimation { target: indicator; property: "opacity"; to: 0; duration: 0 }
            NumberAnimation { target: indicator; property: "opacity"; to: 1; duration: 250 }
        }

        Rectangle {
            anchors.fill: parent
            radius: root.style.indicatorBorderRadius >= 0 ? root.style.indicatorBorderRadius : height / 2
            color: root.style.indicatorColor
        }
        Loader {
            anchors.fill: parent
            readonly property var faceValue: root.value
            readonly property bool isForeground: true
            active: !root.isLoading
            sourceComponent: root.iconComponent
        }
        MyActivityIndicator {
            anchors.centerIn: parent
            visible: root.isLoading
            radius: 10
        }
    }
    onCurrentIndexChanged: if (transition === "fade" && MyKitTheme.animate(20)) fade.restart()

    MouseArea {
        anchors.fill: parent
        cursorShape: root.tap ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: mouse => root.tapAt(mouse.x)
    }

    // What a tap at x does (also for tests).
    function tapAt(x) {
        if (isLoading)
            return
        if (tap) {
            tap(value)
            return
        }
        if (!change || values.length === 0)
            return
        const picked = values.length === 2 ? values[currentIndex === 0 ? 1 : 0]
                     : values[Math.max(0, Math.min(values.length - 1, Math.floor((x - _border) / _cellWidth)))]
        if (picked !== value)
            change(picked)
    }
}
