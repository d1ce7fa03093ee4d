import QtQuick
import Tesselo.Stores
import Tesselo.Components

// The access tag (PlayListsDetail::buildAccessTag): "公开" (200), "保护" (100), "私密" (0); nothing
// for another value. Property: access.
MyTag {
    property int access: -1
    readonly property string shown: SongListKit.accessText(access)
    visible: shown !== ""
    text: shown
}
