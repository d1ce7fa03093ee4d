import QtQuick
import QtQuick.Shapes
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The now-playing background, over the theme's background colour. The page's custom picture (for
// the day or the night themes) covers the whole page and wins; otherwise by the background type
// (SettingStore.musicWarpBackgroundType, its stored code):
//   1 None           nothing more
//   2 GradientColor  a radial gradient centred at the middle of the left edge, radius twice the
//                    shorter side, of the cover colours (MusicWarpState.radialGradientColors;
//                    opacities by day or night and by direction)
//   5 GradientVague  the cover colours' band, blurred: a picture made once per set of colours on a
//                    small canvas and scaled up (MusicWarpBlur), never blurred per frame
//   3 WeatherAuto    the animated weather of the theme store's kind (one is picked when none is
//                    set), moving only while `live`
// The type and the picture are read when the page is built; the colours follow the theme store.
Item {
    id: background
    objectName: "musicWarpBackground"
    property bool column: false
    property bool live: false
    readonly property string picture: ThemeStore.musicWarpBackgroundImg
    readonly property int type: SettingStore.musicWarpBackgroundType
    readonly property int kind: picture !== "" ? 0 : type

    Image {
        objectName: "musicWarpBackgroundPicture"
        anchors.fill: parent
        visible: background.kind === 0
        source: visible ? background.picture : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }

    Loader {
        anchors.fill: parent
        active: background.kind === 2
        sourceComponent: Shape {
            id: radial
            objectName: "musicWarpRadial"
            readonly property var colors: (ThemeStore.iconDominantColor, ThemeStore.isNight,
                                           MusicWarpState.radialGradientColors(background.column))
            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    id: gradient
                    centerX: 0
                    centerY: radial.height / 2
                    focalX: centerX
                    focalY: centerY
                    centerRadius: 2 * Math.min(radial.width, radial.height)
                    focalRadius: 0
                    stops: radial.colors.map((c, i) => stopComponent.createObject(gradient, {
                        position: radial.colors.length > 1 ? i / (radial.colors.length - 1) : 0, color: c }))
                }
                PathLine { x: radial.width; y: 0 }
                PathLine { x: radial.width; y: radial.height }
                PathLine { x: 0; y: radial.height }
                PathLine { x: 0; y: 0 }
            }
        }
    }
    Component { id: stopComponent; GradientStop {} }

    Loader {
        anchors.fill: parent
        active: background.kind === 5
        sourceComponent: Image {
            objectName: "musicWarpBlur"
            source: (ThemeStore.iconDominantColor, ThemeStore.isNight, MusicWarpState.bandImageUrl())
            fillMode: Image.Stretch
            smooth: true
            cache: true
        }
    }

    Loader {
        anchors.fill: parent
        active: background.kind === 3
        sourceComponent: MusicWarpWeather {
            live: background.live
            kind: ThemeStore.weatherType
            Component.onCompleted: MusicWarpState.ensureWeather()
        }
    }
}
