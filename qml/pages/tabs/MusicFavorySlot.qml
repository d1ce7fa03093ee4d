import QtQuick
import Tesselo.Components

// FAVOURITES SLOT: the place of the signed-in user's favourites row on the music tab, a plain
// block until the playlist views fill it.
MySettingContentBlock {
    objectName: "favorySlot"
    blockHeight: 160
    Item { width: 1; height: 1 }
}
