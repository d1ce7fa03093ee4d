import QtQuick
import Tesselo.View

// The animation gate: shows animatedComponent when the user's animation level reaches `level`,
// else staticComponent. The item shown finds `parent.animated` (whether it is the animated
// one) and `parent.bindValue`. Views that only switch an animation on or off ask
// MyKitTheme.animate(level) instead.
//
// Properties: level (an MyKit level, default MyKit.Medium), bindValue (any), staticComponent,
// animatedComponent (none: the static one at every level). Read-only: animated.
Loader {
    id: root
    property int level: 30
    property var bindValue
    property Component staticComponent
    property Component animatedComponent
    readonly property bool animated: MyKitTheme.animate(level) && animatedComponent !== null

    sourceComponent: animated ? animatedComponent : staticComponent
}
