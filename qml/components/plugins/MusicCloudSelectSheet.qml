import QtQuick
import Tesselo.Components

// The content of the music-cloud picker "选择音乐云盘歌曲" (PluginBottomSheet::
// showSelectMusicCloudSong): the song pickers' sheet over a music-cloud list of the user's files
// (a tap chooses, a folder row cannot be chosen; chosen files are drawn selected). Wide: the
// header above the buttons on the left, the rows on the right.
//
// Properties: select (the MusicCloudSelectCtrl), sheet (set by the sheet frame).
LocalSongSelectSheet {
    id: cloudSelect
    objectName: "musicCloudSelectSheet"
    listFirst: false
    listView: Component {
        MusicCloudList {
            objectName: "musicCloudSelectList"
            listCtrl: cloudSelect.select ? cloudSelect.select.list : null
        }
    }
}
