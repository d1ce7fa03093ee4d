import QtQuick
import Tesselo.Stores

// The overlay store's entries (OverlayStore.insert): views drawn above every page and under the
// popups, in insertion order. An entry with a `beneath` property gets the page area (the message
// panel blurs it).
Item {
    id: entries
    property Item beneath: null

    Repeater {
        model: OverlayStore.entries
        delegate: Loader {
            required property var modelData
            anchors.fill: parent
            source: modelData
            onLoaded: if ("beneath" in item) item.beneath = Qt.binding(() => entries.beneath)
        }
    }
}
