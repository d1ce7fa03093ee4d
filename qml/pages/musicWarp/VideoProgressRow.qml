import QtQuick
import Tesselo.Stores
import Tesselo.Components

// The position, a seek bar and the duration of the playing song, in white (a stand-in for the
// playback views' progress row). A tap or a drag on the bar seeks.
Row {
    id: row
    AudioProgressModel { id: progress; player: AudioStore.player }
    function clock(sec) {
        const m = Math.floor(sec / 60)
        const s = sec % 60
        return (m < 10 ? "0" : "") + m + ":" + (s < 10 ? "0" : "") + s
    }
    leftPadding: MyScreen.u(40)
    rightPadding: MyScreen.u(40)
    spacing: MyScreen.u(30)
    MyTextCross {
        id: pos
        objectName: "videoPosition"
        anchors.verticalCenter: parent.verticalCenter
        text: row.clock(progress.currentSec)
        color: "white"
    }
    Item {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - pos.width - dur.width - 2 * row.spacing - row.leftPadding - row.rightPadding
        height: MyScreen.u(60)
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: MyScreen.u(12)
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.3)
            Rectangle {
                width: parent.width * progress.playDrawn
                height: parent.height
                radius: parent.radius
                color: "white"
            }
        }
        MouseArea {
            anchors.fill: parent
            onReleased: mouse => progress.seek(1, mouse.x / width, 0.5, false)
        }
    }
    MyTextCross {
        id: dur
        objectName: "videoDuration"
        anchors.verticalCenter: parent.verticalCenter
        text: row.clock(progress.durationSec)
        color: "white"
    }
}
