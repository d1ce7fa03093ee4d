import QtQuick
import Tesselo.Components

// The playing song's name and artist side by side: a row 70 units high, as wide as its parent,
// the name and the artist (38 units each) taking two fifths of the width each with a fifth of
// space between them.
Row {
    id: root
    width: parent ? parent.width : MyScreen.u(800)
    height: MyScreen.u(70)
    AudioSongName {
        objectName: "songName"
        width: root.width * 2 / 5
        height: root.height
    }
    Item { width: root.width / 5; height: root.height }
    AudioSongArtist {
        objectName: "songArtist"
        width: root.width * 2 / 5
        height: root.height
    }
}
