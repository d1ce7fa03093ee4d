import QtQuick
import Tesselo.Stores
import Tesselo.Components

// The playing song's duration as "mm:ss" (hours only when there are some), secondary text of 40
// units, one line, centred.
MyTextCross {
    AudioProgressModel { id: model; player: AudioStore.player }
    text: model.durationText
    fontSize: 40
    maxLines: 1
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
