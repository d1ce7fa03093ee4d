import QtQuick
import Tesselo.Stores
import Tesselo.Components

// The playing position as "mm:ss" (hours only when there are some), secondary text of 40 units,
// one line, centred; it changes once a second while a song plays.
MyTextCross {
    AudioProgressModel { id: model; player: AudioStore.player }
    text: model.currentText
    fontSize: 40
    maxLines: 1
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
