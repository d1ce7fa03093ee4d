import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The engine's video output (the player's videoCtrl) in the item's box, scaled to fit and
// centred, the rest in fillColor. It draws a frame only when libmpv has a new one; going to the
// background neither pauses nor resumes the player. With the keep-screen-on setting the screen
// stays awake while it shows a picture. The second engine has no video: only the fill shows.
//
// Properties: fillColor (unset: the theme's backgroundColor), radius (corners in logical pixels,
// half the side of a square: a circle; what lies outside shows what is beneath). Read-only: output
// (the MyVideoOutput), drawing (it draws the picture now).
Item {
    id: root
    property var fillColor: undefined
    property real radius: 0
    readonly property alias output: output
    readonly property bool drawing: output.drawing

    MyVideoOutput {
        id: output
        objectName: "videoOutput"
        anchors.fill: parent
        ctrl: AudioStore.player ? AudioStore.player.videoCtrl : null
        fillColor: root.fillColor !== undefined && root.fillColor !== null ? root.fillColor : MyKitTheme.theme.backgroundColor
        keepScreenOn: SettingStore.isWakelock
        smooth: false
        radius: root.radius
    }
}
