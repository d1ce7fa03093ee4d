import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The playing song's name ("音乐" when it has none) as a centred marquee in the main text colour
// at weight 400. A name too long to fit scrolls only while the song plays. The click cursor shows
// over it; a tap does nothing.
//
// Properties: fontSize (design units, default 38).
MyTextMarquee {
    id: root
    fontSize: 38
    text: PlaylistStore.ssongName !== "" ? PlaylistStore.ssongName : MyViewStr.texts.songInfo_name_default
    main: true
    fontWeight: Font.Normal
    alignment: Text.AlignHCenter
    running: AudioStore.player !== null && AudioStore.player.state === 1
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor }
}
