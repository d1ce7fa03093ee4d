import QtQuick
import Tesselo.Stores
import Tesselo.Components

// The listen-count tag (PlayListsDetail::buildListenNumTag): the picture "playMedia" and the count
// (formatNumStr); nothing for a negative count. Property: count.
MyTag {
    property real count: -1
    readonly property string shown: SongListKit.listenNumText(count)
    visible: shown !== ""
    leadSvg: "playMedia"
    text: shown
}
