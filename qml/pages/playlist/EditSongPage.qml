import QtQuick
import Tesselo.Components

// "/playlist/editsong" ("修改歌曲信息"): a copy of the song given; goes back with the edited copy.
SongForm {
    objectName: "editSongPage"
    isEdit: true
}
