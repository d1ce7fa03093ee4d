import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The playing song's artist ("群星" when it has none) as a centred marquee in the secondary text
// colour. A text too long to fit scrolls only while the song plays. The click cursor shows over
// it; a tap does nothing.
//
// Properties: fontSize (design units, default 38).
MyTextMarquee {
    id: root
    fontSize: 38
    text: PlaylistStore.ssongArtist !== "" ? PlaylistStore.ssongArtist : MyViewStr.texts.songInfo_artist_default
    main: false
    alignment: Text.AlignHCenter
    running: AudioStore.player !== null && AudioStore.player.state === 1
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor }
}
