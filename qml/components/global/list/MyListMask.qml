import QtQuick
import Tesselo.Stores

// The fading edges of a list: one pair of bands over the whole list (never one per row), in the
// page's background colour, so the list fades out over its top and bottom tenth as through the
// mask 0x00, 0x99, 0xFF … 0xFF, 0x99, 0x00 at 0, 0.05, 0.1 … 0.9, 0.95, 1. Drawn by plain
// gradients: no layer and no shader, so software rendering stays cheap.
Item {
    id: mask
    property color background: ThemeStore.mytheme.backgroundColor
    readonly property real band: height * 0.1

    function shade(a) { return Qt.rgba(background.r, background.g, background.b, a) }

    Rectangle {
        objectName: "maskTop"
        width: parent.width
        height: mask.band
        gradient: Gradient {
            GradientStop { position: 0; color: mask.shade(1) }
            GradientStop { position: 0.5; color: mask.shade(1 - 0x99 / 0xFF) }
            GradientStop { position: 1; color: mask.shade(0) }
        }
    }
    Rectangle {
        objectName: "maskBottom"
        y: parent.height - height
        width: parent.width
        height: mask.band
        gradient: Gradient {
            GradientStop { position: 0; color: mask.shade(0) }
            GradientStop { position: 0.5; color: mask.shade(1 - 0x99 / 0xFF) }
            GradientStop { position: 1; color: mask.shade(1) }
        }
    }
}
