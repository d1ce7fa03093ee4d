import QtQuick
import Tesselo.Stores
import Tesselo.Components

// The song-count tag (PlayListsDetail::buildSongNumTag): the picture "music" and the count
// (formatNumStr). Property: count.
MyTag {
    property real count: 0
    leadSvg: "music"
    text: SongListKit.songNumText(count)
}
