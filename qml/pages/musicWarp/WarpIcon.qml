import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp
import Tesselo.Pages

// The now-playing cover view, centred in a full-width box `size` high (logical px), by the audio
// store's icon type:
//   Photo  the cover (AudioIcon) size × size, round, or with corners of size ÷ 10 for square
//          covers; a tap plays or pauses.
//   Video  a 16:9 frame (MusicWarpState.videoFrame: size high, unless 16:9 of it exceeds 0.9 of
//          the width, then 0.9 of the width wide) with a 6-unit inner margin, corners of h ÷ 10, a
//          dark and a light shadow and a border of h ÷ 35 in the background colour, holding the
//          engine's video and its loading cover; a tap opens the full-screen video page.
// From the animation level Height the video carries the shared-element tag "MyIconVideo".
Item {
    id: icon
    objectName: "warpIcon"
    property real size: 0
    // The width the video frame may take 0.9 of (the box's own width unless given).
    property real maxWidth: width
    readonly property bool video: AudioStore.iconShowType === 1
    readonly property size frame: MusicWarpState.videoFrame(size, maxWidth)
    implicitWidth: video ? frame.width : size
    implicitHeight: size
    height: size

    AudioIcon {
        objectName: "warpIconCover"
        anchors.centerIn: parent
        visible: !icon.video
        size: icon.size / MyScreen.factor
        shape: SettingStore.showSquareIcon ? AudioIcon.Rectangle : AudioIcon.Circle
        borderRadius: SettingStore.showSquareIcon ? size / 10 : -1
        tap: () => AudioStore.player.playOrPauseClick()
    }

    Item {
        id: videoFrame
        objectName: "warpIconVideo"
        anchors.centerIn: parent
        visible: icon.video
        width: icon.frame.width
        height: icon.frame.height
        readonly property real h: height
        readonly property var theme: MyKitTheme.theme
        MyBoxDecoration {
            anchors.fill: parent
            decoration: ({
                empty: false,
                color: videoFrame.theme.backgroundColor,
                radius: videoFrame.h / 10,
                circle: false,
                border: { color: videoFrame.theme.backgroundColor, width: videoFrame.h / 35 },
                shadows: [
                    { color: videoFrame.theme.shadowDarkColor, dx: videoFrame.h / 40, dy: videoFrame.h / 40,
                      blur: videoFrame.h / 20, spread: videoFrame.h / 50, z: 0 },
                    { color: videoFrame.theme.shadowLightColor, dx: -videoFrame.h / 60, dy: -videoFrame.h / 60,
                      blur: videoFrame.h / 25, spread: videoFrame.h / 60, z: 1 }
                ]
            })
        }
        Item {
            anchors.fill: parent
            anchors.margins: MyScreen.u(6)
            clip: true
            Loader {
                anchors.fill: parent
                active: icon.video
                sourceComponent: MyVideoBase {
                    objectName: "warpIconVideoBase"
                    SharedFlight { tag: "MyIconVideo"; level: MyKit.Height }
                }
            }
            MyVideoLoading { size: 100 }
        }
        TapHandler {
            onTapped: if (icon.video) MyRoute.toNamed("/musicWarp/fullScreenVideo")
        }
    }
}
