import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The playing-song button of the tab frame, of side `side` (logical pixels): a circle in the
// background colour with the theme's picture shadow and border (7 units), 20 units inside it the
// song's progress ring, and 15 units inside that the song's cover as a circle under the same
// border. A tap and a long press do what the cover icon does by the user's icon-click setting
// (one opens "/musicWarp", the other plays or pauses).
//
// PLAYING-SONG SLOT: the cover and the rings here are plain stand-ins until the playback views'
// own button (AudioIcon with CircleAudioProgress) takes this place.
Item {
    id: root
    objectName: "playingSongButton"
    property real side: MyScreen.u(270)
    width: side
    height: side
    readonly property var theme: ThemeStore.mytheme
    readonly property real border: MyScreen.u(7)

    function act(longPress) {
        // 1 play/pause, 2 the now-playing page (AudioIconCtrl's rule; no tap handler is given).
        const action = AudioIconCtrl.tapActionFor(SettingStore.audioClickEvent, false, longPress)
        if (action === 1)
            AudioStore.player.playOrPauseClick()
        else if (action === 2)
            MyRoute.toNamed("/musicWarp")
    }

    MyBoxDecoration {
        anchors.fill: parent
        decoration: root.side > 0 ? { empty: false, color: root.theme.backgroundColor, radius: 0, circle: true,
                                      shadows: root.theme.imageShadowBuilder(root.side, MyScreen.factor) || [] }
                                  : null
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.color: root.theme.imageBorderColor
        border.width: root.border
    }
    AudioProgressModel { id: progress; player: AudioStore.player }
    MyCircleProgress {
        id: ring
        anchors.fill: parent
        anchors.margins: MyScreen.u(20)
        percent: progress.playDrawn * 100
        color: root.theme.primaryColor
        Item {
            anchors.fill: parent
            anchors.margins: MyScreen.u(15)
            Rectangle {
                id: cover
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height)
                height: width
                radius: width / 2
                color: root.theme.backgroundColorCross
                MySvg {
                    anchors.centerIn: parent
                    name: "music"
                    size: cover.width / MyScreen.factor / 2.5
                    color: root.theme.btnSimpleContentColor
                }
            }
            Rectangle {
                anchors.fill: cover
                radius: width / 2
                color: "transparent"
                border.color: root.theme.imageBorderColor
                border.width: root.border
            }
        }
    }
    TapHandler {
        onTapped: root.act(false)
        onLongPressed: root.act(true)
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
