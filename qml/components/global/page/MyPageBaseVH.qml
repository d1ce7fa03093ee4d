import QtQuick
import Tesselo.Components

// A framed page (MyPageBase) whose body is an adaptive layout (MyAdaptiveVHLayout, body ratio
// 0.5, the default ranges) of the three bodies it is given.
//
// API (kept stable): title, depict, bodyPadding, resizeToAvoidBottomInset, showBackgroundImg,
// routeEntryId, routeArguments, close(result) as MyPageBase; narrowBody, wideBody,
// wideSecondaryBody (Components). Read-only: layout (the MyAdaptiveVHLayout).
// MyPageBaseVH.defaultBodyPadding: 30 units left and right.
MyPageBase {
    id: page
    property Component narrowBody: null
    property Component wideBody: null
    property Component wideSecondaryBody: null
    readonly property var defaultBodyPadding: ({ left: 30, top: 0, right: 30, bottom: 0 })
    readonly property alias layout: adaptive

    MyAdaptiveVHLayout {
        id: adaptive
        width: page.bodyArea.width
        height: page.bodyArea.height
        narrowBody: page.narrowBody
        wideBody: page.wideBody
        wideSecondaryBody: page.wideSecondaryBody
    }
}
