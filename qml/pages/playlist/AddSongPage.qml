import QtQuick
import Tesselo.Components

// "/playlist/addsong" ("添加歌曲"): a custom song; goes back with it.
SongForm {
    objectName: "addSongPage"
    isEdit: false
}
