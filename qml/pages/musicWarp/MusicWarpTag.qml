import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The tags of the playing source, centred on one line: its kind (本地 / 网络), its quality and
// "MV" while a video shows (MusicWarpState.tagTexts, read again when the song, the quality or the
// icon type changes).
Item {
    id: strip
    objectName: "musicWarpTag"
    readonly property var texts: (PlaylistStore.ssongSid, AudioStore.player.quality, AudioStore.iconShowType,
                                  MusicWarpState.tagTexts())
    Row {
        anchors.centerIn: parent
        Repeater {
            model: strip.texts
            MyTag {
                required property string modelData
                objectName: "musicWarpTagText"
                text: modelData
            }
        }
    }
}
