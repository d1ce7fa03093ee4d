pragma Singleton
import QtQuick

// Design units: sizes are given on a 1080 × 1920 design multiplied by the theme's window scale.
// n units are n × min(width ÷ design width, max(height, 700) ÷ design height); font sizes use
// the same factor. The frame keeps the window size and the scale current.
QtObject {
    property real windowWidth: 1080
    property real windowHeight: 1920
    property real scale: 1

    readonly property real designWidth: 1080 * scale
    readonly property real designHeight: 1920 * scale
    readonly property real factor: Math.min(windowWidth / designWidth,
                                            Math.max(windowHeight, 700) / designHeight)

    function u(n) { return n * factor }
}
