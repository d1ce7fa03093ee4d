import QtQuick
import Tesselo.Stores

// A shimmering block: the theme's shimmer colours sweeping across it. `phase` (0 to 1) is the
// sweep's place; a shimmer list drives every block of it from one animation, and a block used on
// its own animates itself while it is shown (visible, in a window that is not minimised).
Rectangle {
    id: block
    property real phase: ownSweep.phase
    property bool ownAnimation: true
    readonly property bool shown: visible && Window.window !== null && Window.visibility !== Window.Minimized
                                  && Window.visibility !== Window.Hidden

    color: ThemeStore.mytheme.shimmerBaseColor
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: Math.max(0, block.phase - 0.3); color: ThemeStore.mytheme.shimmerBaseColor }
        GradientStop { position: block.phase; color: ThemeStore.mytheme.shimmerHighlightColor }
        GradientStop { position: Math.min(1, block.phase + 0.3); color: ThemeStore.mytheme.shimmerBaseColor }
    }

    QtObject {
        id: ownSweep
        property real phase: 0
        property NumberAnimation sweep: NumberAnimation {
            target: ownSweep; property: "phase"; from: -0.3; to: 1.3; duration: 1500
            loops: Animation.Infinite
            running: block.ownAnimation && block.shown && block.width > 0
        }
    }
}
