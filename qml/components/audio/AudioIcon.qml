import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The playing song's cover: round (or a rectangle), turning while the song plays, with a pulsing
// wave ring behind it and a loading cover over it while a source takes longer than 700 ms to open.
// When the song has no cover of its own but its file carries a still picture (libmpv, 0 < fps ≤ 1)
// the engine's picture shows instead. A change of song cross-fades over 500 ms from the animation
// level Medium.
//
// Still when idle: the turn and the wave are the shared controller's (AudioIconCtrl); they run
// only while the player plays and some icon that turns or waves is seen: visible, in a window
// that is neither minimised nor hidden, on a page no other page covers. Otherwise nothing moves
// and nothing is drawn.
//
// Properties:
//   size          — width and height in design units (default 170)
//   shape         — AudioIcon.Circle (default) or AudioIcon.Rectangle; a rectangle never turns
//                   or waves and shows four turning dots while loading (a circle: a ripple)
//   borderRadius  — corners of a rectangle in design units (-1: square)
//   showBorder    — a border size/35 wide: borderColor, else the theme's iconWaveColor (cover)
//                   or backgroundColor (engine picture)
//   borderColor   — a colour, or null
//   tap           — function() run by a tap instead of the chosen action, or null; a long press
//                   always runs the other action of the icon-click setting
//   maskColor     — what lies around a rectangular icon's fallback picture: its corners are cut
//                   by painting this colour over them (default the theme's backgroundColor)
// Read-only: side (logical pixels), turns, waves, seen, videoIcon.
Item {
    id: root

    enum Shape { Circle, Rectangle }

    property real size: 170
    property int shape: AudioIcon.Circle
    property real borderRadius: -1
    property bool showBorder: false
    property var borderColor: null
    property var tap: null
    property color maskColor: theme.backgroundColor

    readonly property var theme: ThemeStore.mytheme
    readonly property real side: MyScreen.u(size)
    readonly property bool circle: shape === AudioIcon.Circle
    readonly property real _radius: circle ? side / 2 : (borderRadius >= 0 ? MyScreen.u(borderRadius) : 0)
    readonly property bool turns: circle && SettingStore.enable_icon_rotate
    readonly property bool waves: circle && SettingStore.enable_icon_wave
    readonly property var player: AudioStore.player
    readonly property string coverSrc: PlaylistStore.ssongIcon
    readonly property bool videoIcon: (player ? player.fps : 0, AudioIconCtrl.canBuildVideoIconNow(coverSrc))

    // Seen: shown in a window that is not minimised, on a page that no other page covers.
    property int _entryId: 0
    readonly property bool _covered: MyRoute.depth >= 0 && MyRoute.isPageCovered(_entryId)
    readonly property bool seen: visible && Window.window !== null && Window.visibility !== Window.Minimized
                                 && Window.visibility !== Window.Hidden && !_covered
    readonly property bool _animates: seen && (turns || waves)
    on_AnimatesChanged: AudioIconCtrl.setViewSeen(root, _animates)
    Component.onDestruction: AudioIconCtrl.setViewSeen(root, false)

    width: side
    height: side

    // The page this icon lies on: the nearest ancestor that knows its navigator entry.
    function _findEntry() {
        for (let p = root.parent; p; p = p.parent)
            if (p.routeEntryId !== undefined)
                return p.routeEntryId
        return 0
    }

    function _act(longPress) {
        const action = AudioIconCtrl.tapActionFor(SettingStore.audioClickEvent, root.tap !== null, longPress)
        if (action === 0)
            root.tap()
        else if (action === 1)
            root.player.playOrPauseClick()
        else
            MyRoute.toNamed("/musicWarp")
    }

    // ---- the wave ring: grows from the icon's size to twice it while it fades
    Loader {
        objectName: "waveRing"
        active: root.waves
        anchors.centerIn: parent
        width: root.side * 2
        height: width
        sourceComponent: Item {
            readonly property real wave: AudioIconCtrl.wave
            scale: 0.5 + 0.5 * wave
            opacity: 1 - wave
            visible: AudioIconCtrl.wave > 0
            MyBoxDecoration {
                anchors.fill: parent
                readonly property color c: root.theme.iconWaveColor
                decoration: ({ empty: false, color: c, radius: 0, circle: true,
                               border: { color: Qt.rgba(c.r, c.g, c.b, Math.min(1, c.a * 3)), width: MyScreen.u(7) },
                               shadows: [{ color: c, dx: 0, dy: 0, blur: MyScreen.u(10), spread: MyScreen.u(10), z: 0 }] })
            }
        }
    }

    // ---- the content: cover or engine picture, turning
    Item {
        id: content
        objectName: "iconContent"
        anchors.fill: parent
        rotation: root.turns ? AudioIconCtrl.rotation * 360 : 0
    }
    property Item _current: null
    readonly property real _sid: PlaylistStore.ssongSid
    on_SidChanged: _show(MyKitTheme.animate(MyKit.Medium))
    onCoverSrcChanged: if (_current) _current.src = coverSrc
    onVideoIconChanged: if (_current) _current.video = videoIcon
    Component.onCompleted: {
        _entryId = _findEntry()
        _show(false)
        AudioIconCtrl.setViewSeen(root, _animates)
    }
    function _show(fade) {
        const old = _current
        _current = coverComponent.createObject(content, { src: coverSrc, video: videoIcon, opacity: fade && old ? 0 : 1 })
        if (fade && old) {
            _current.fadeIn()
            old.fadeOut()
        } else if (old) {
            old.destroy()
        }
    }

    Component {
        id: coverComponent
        Item {
            id: cover
            objectName: "iconCover"
            property string src
            property bool video
            anchors.fill: parent
            function fadeIn() { fadingIn.start() }
            function fadeOut() { fadingOut.start() }
            NumberAnimation { id: fadingIn; target: cover; property: "opacity"; from: 0; to: 1; duration: 500 }
            NumberAnimation { id: fadingOut; target: cover; property: "opacity"; to: 0; duration: 500; onFinished: cover.destroy() }

            Loader {
                anchors.fill: parent
                sourceComponent: cover.video ? videoComponent : imageComponent
            }
        }
    }

    // The engine's picture, cut to the icon's shape (by the output itself: what lies around the
    // icon, a progress ring or a gradient, shows there), under the night dimming and the border.
    Component {
        id: videoComponent
        Item {
            objectName: "iconVideo"
            MyVideoBase {
                anchors.fill: parent
                anchors.margins: MyScreen.u(1)
                radius: Math.max(0, root._radius - MyScreen.u(1))
            }
            Rectangle {
                anchors.fill: parent
                radius: root._radius
                visible: ThemeStore.imageForegroundColor !== null && ThemeStore.imageForegroundColor !== undefined
                color: visible ? ThemeStore.imageForegroundColor : "transparent"
            }
            Rectangle {
                anchors.fill: parent
                visible: root.showBorder
                radius: root._radius
                color: "transparent"
                border.width: root.side / 35
                border.color: root.borderColor !== null ? root.borderColor : root.theme.backgroundColor
            }
        }
    }

    Component {
        id: imageComponent
        MyImage {
            objectName: "iconImage"
            src: root.coverSrc
            imageWidth: root.size
            imageHeight: root.size
            circle: root.circle
            borderRadius: root.circle ? -1 : Math.max(0, root.borderRadius)
            padding: 1
            showBorder: root.showBorder
            border: ({ color: root.borderColor !== null ? root.borderColor
                                                        : Qt.rgba(root.theme.iconWaveColor.r, root.theme.iconWaveColor.g,
                                                                  root.theme.iconWaveColor.b, 1),
                       width: root.size / 35 })
            animationTag: "AudioIcon"
            errorComponent: root.videoIcon ? videoComponent : noCoverComponent
        }
    }

    Component {
        id: noCoverComponent
        Item {
            objectName: "iconNoCover"
            MySvgImage {
                anchors.fill: parent
                name: "djmusic"
                size: root.size
                fit: Image.PreserveAspectCrop
            }
            ShapeMask { anchors.fill: parent; visible: !root.circle }
        }
    }

    // Paints maskColor over what lies outside the icon's shape (a ring whose inner edge is the
    // shape), clipped to the icon's box: a cut without a layer or a shader.
    component ShapeMask: Item {
        clip: true
        visible: root._radius > 0
        readonly property real band: root.side / 4
        Rectangle {
            x: -parent.band
            y: -parent.band
            width: parent.width + 2 * parent.band
            height: parent.height + 2 * parent.band
            radius: root._radius + parent.band
            color: "transparent"
            border.width: parent.band
            border.color: root.maskColor
        }
    }

    // ---- taps: the click cursor; a tap and a long press
    MouseArea {
        objectName: "iconTapArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root._act(false)
        onPressAndHold: root._act(true)
    }

    // ---- loading: shown 700 ms into a load until 700 ms after it
    Loader {
        objectName: "iconLoading"
        anchors.fill: parent
        active: AudioIconCtrl.isLoading
        sourceComponent: Rectangle {
            radius: root._radius
            color: Qt.rgba(0x65 / 255, 0x6d / 255, 0x78 / 255, 0.5)
            Item {
                anchors.fill: parent
                anchors.margins: root.side / 10
                opacity: 0.7
                Loader {
                    anchors.centerIn: parent
                    sourceComponent: root.circle ? rippleComponent : dotsComponent
                }
            }
        }
    }
    Component { id: rippleComponent; MyLoadingRipple { objectName: "loadingRipple"; color: "white"; size: root.side * 0.8 } }
    Component { id: dotsComponent; MyLoadingDots { objectName: "loadingDots"; color: "white"; size: root.side * 0.8 } }
}
