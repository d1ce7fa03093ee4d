import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The one-line lyric above the time row: the current lyric line as a marquee, moving only while
// `live`. Empty (0 high) without a current lyric, a lyric without text or a line index below 0 —
// which is always so until the lyric store offers lines (`line` stays empty).
Item {
    id: mini
    objectName: "musicWarpMiniLyric"
    property bool live: false
    property string line: ""
    implicitHeight: line === "" ? 0 : marquee.implicitHeight
    MyTextMarquee {
        id: marquee
        anchors.fill: parent
        visible: mini.line !== ""
        text: mini.line
        running: mini.live
        alignment: Text.AlignHCenter
        fadeColor: "transparent"
    }
}
