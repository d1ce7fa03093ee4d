import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The animated weather scene of one kind (MyWeatherType_e): 0 heavy snow, 1 moderate snow,
// 2 light snow, 3 cloudy, 4 overcast (the day set); 5 heavy rain, 6 cloudy night, 7 light rain,
// 8 moderate rain (the night set). A sky gradient, drifting clouds and falling snow or rain.
//
// One clock drives it all: `phase` runs from 0 to 1 every 8 s while `live` and stands otherwise,
// so a paused song or a hidden page leaves the scene still and draws nothing.
Item {
    id: scene
    objectName: "musicWarpWeather"
    property int kind: 3
    property bool live: false
    property real phase: 0
    clip: true

    readonly property bool snow: kind >= 0 && kind <= 2
    readonly property bool rain: kind === 5 || kind === 7 || kind === 8
    readonly property bool night: kind >= 5
    readonly property int drops: [90, 55, 25, 0, 0, 120, 0, 30, 70][Math.max(0, Math.min(8, kind))] || 0
    readonly property int clouds: [2, 2, 1, 4, 7, 5, 3, 3, 4][Math.max(0, Math.min(8, kind))] || 0
    readonly property color skyTop: night ? (kind === 6 ? "#0b1633" : "#1e2630")
                                          : (kind === 4 ? "#8c99a6" : snow ? "#9fb6cc" : "#4a90d9")
    readonly property color skyBottom: night ? (kind === 6 ? "#243a66" : "#3b4552")
                                             : (kind === 4 ? "#c3ccd4" : snow ? "#dfe8f0" : "#a8d1f5")

    NumberAnimation on phase {
        from: 0; to: 1
        duration: 8000
        loops: Animation.Infinite
        running: scene.live && scene.visible
    }

    Rectangle {
        anchors.fill: parent
        opacity: 0.55
        gradient: Gradient {
            GradientStop { position: 0; color: scene.skyTop }
            GradientStop { position: 1; color: scene.skyBottom }
        }
    }

    // Moon and stars of the cloudy night.
    Repeater {
        model: scene.kind === 6 ? 24 : 0
        Rectangle {
            required property int index
            x: ((index * 173) % 997) / 997 * scene.width
            y: ((index * 311) % 577) / 577 * scene.height * 0.5
            width: 3; height: 3; radius: 1.5
            color: "white"
            opacity: 0.4 + 0.6 * Math.abs(Math.sin(scene.phase * 6.283 * 2 + index))
        }
    }
    Rectangle {
        visible: scene.kind === 6
        x: scene.width * 0.75; y: scene.height * 0.1
        width: Math.min(scene.width, scene.height) * 0.12; height: width; radius: width / 2
        color: "#f4f1d0"
    }

    // Clouds drifting right, wrapping around.
    Repeater {
        model: scene.clouds
        Item {
            id: cloud
            required property int index
            readonly property real w: scene.width * (0.35 + 0.1 * (index % 3))
            readonly property real speed: 1 + (index % 2)
            x: ((index * 0.37 + scene.phase * speed * 0.25) % 1.0) * (scene.width + w) - w
            y: scene.height * (0.05 + 0.08 * index)
            width: w; height: w * 0.35
            opacity: scene.night ? 0.35 : 0.6
            readonly property color tint: scene.kind === 4 || scene.rain ? "#9aa3ad" : "white"
            Rectangle { x: 0; y: parent.height * 0.35; width: parent.width; height: parent.height * 0.65; radius: height / 2; color: cloud.tint }
            Rectangle { x: parent.width * 0.15; y: parent.height * 0.1; width: parent.width * 0.4; height: width * 0.75; radius: height / 2; color: cloud.tint }
            Rectangle { x: parent.width * 0.45; y: 0; width: parent.width * 0.35; height: width * 0.85; radius: height / 2; color: cloud.tint }
        }
    }

    // Snow flakes or rain drops falling, each on its own column and speed.
    Repeater {
        model: scene.drops
        Rectangle {
            required property int index
            // Spread evenly by the golden ratio's fractions.
            readonly property real seedX: (index * 0.6180339887) % 1.0
            readonly property real seedY: (index * 0.7548776662) % 1.0
            readonly property real speed: scene.snow ? 1 + (index % 3) : 6 + (index % 4) * 2
            readonly property real fall: (seedY + scene.phase * speed) % 1.0
            x: seedX * scene.width + (scene.snow ? Math.sin((scene.phase * speed + seedX) * 6.283) * 12 : -fall * 40)
            y: fall * (scene.height + 40) - 40
            width: scene.snow ? 4 + (index % 3) * 2 : 2
            height: scene.snow ? width : 18 + (index % 3) * 6
            radius: scene.snow ? width / 2 : 1
            rotation: scene.snow ? 0 : 12
            color: scene.snow ? "white" : "#b0c4de"
            opacity: scene.snow ? 0.9 : 0.6
        }
    }
}
