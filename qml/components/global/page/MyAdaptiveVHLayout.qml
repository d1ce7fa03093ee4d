import QtQuick
import Tesselo.App
import Tesselo.Stores

// One body or a body with a secondary body beside it, by the view's width-to-height ratio r
// (MyAdaptiveVH.layoutFor, the rule in C++): r in the small range (default r < 1) shows the
// narrow body over the whole width; the medium and large ranges (default 1 ≤ r < 1.5, r ≥ 1.5)
// show the wide body and, when the page gives one, the secondary body, the body taking bodyRatio
// of the width (0.5 whenever r < 1). A ratio that is not a number shows the narrow body.
//
// API (kept stable):
//   narrowBody, wideBody, wideSecondaryBody — Components (the wide ones optional)
//   bodyRatio   — default 0.5
//   small, medium, large — ranges {begin, end} (either may be left out); null: the default
//   animations  — null: on from the animation level Medium (SettingStore); true/false: forced
//   viewWidth, viewHeight — the view size the rule reads (default: the navigator's page area)
// Read-only: wide, hasSecondary, bodyShare, bodyItem, secondaryItem.
// MyAdaptiveVH.isColumn (singleton) answers the same rule for views outside a layout.
Item {
    id: layout
    property Component narrowBody: null
    property Component wideBody: null
    property Component wideSecondaryBody: null
    property real bodyRatio: 0.5
    property var small: null
    property var medium: null
    property var large: null
    property var animations: null
    property real viewWidth: MyRoute.viewWidth
    property real viewHeight: MyRoute.viewHeight

    readonly property var choice: MyAdaptiveVH.layoutFor(viewWidth, viewHeight, wideSecondaryBody !== null, bodyRatio,
                                                         small, medium, large)
    readonly property bool wide: choice.wide && wideBody !== null
    readonly property bool hasSecondary: choice.secondary
    readonly property real bodyShare: choice.bodyShare
    readonly property bool animate: animations === null || animations === undefined
                                    ? SettingStore.isUseAnimated(30) : !!animations
    readonly property alias bodyItem: bodyLoader.item
    readonly property alias secondaryItem: secondaryLoader.item

    Loader {
        id: bodyLoader
        objectName: "adaptiveBody"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: layout.width * layout.bodyShare
        Behavior on width { enabled: layout.animate; NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        sourceComponent: layout.wide ? layout.wideBody : layout.narrowBody
        opacity: 1
        // A replaced body fades in; the first one shows at once (a page's first frame has it).
        property Component shownBody: null
        onLoaded: {
            if (shownBody !== null && shownBody !== sourceComponent && layout.animate)
                fadeIn.restart()
            shownBody = sourceComponent
        }
        NumberAnimation { id: fadeIn; target: bodyLoader; property: "opacity"; from: 0; to: 1; duration: 250 }
    }
    Loader {
        id: secondaryLoader
        objectName: "adaptiveSecondary"
        anchors { left: bodyLoader.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        active: layout.hasSecondary
        visible: active
        sourceComponent: layout.wideSecondaryBody
    }
}
