import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The song list of a playlist (the view of a PlaylistSongsCtrl, which the page or sheet makes in
// C++ with its options): the list kit's full list with, in the bar, "play" (outside edit mode,
// acting while the playlist has songs), the count and "addMusic" (when the list offers it); each
// row the cover (when song lists show covers), the name, the source-kind tag and the artist, and
// in edit mode the song's "menu" (ctrl.openItemMenu).
//
// Properties: ctrl (required: the PlaylistSongsCtrl), itemActions (a Component replacing the row's
// menu button: it gets item, index, editing), empty (a Component replacing "空空如也~"), header.
Item {
    id: songs
    objectName: "playlistSongs"

    property var ctrl: null
    property Component itemActions: null
    property Component empty: null
    property Component header: null
    readonly property var store: ctrl ? ctrl.store : null
    readonly property alias list: list

    MyListWidget {
        id: list
        anchors.fill: parent
        controller: songs.ctrl
        header: songs.header
        empty: songs.empty ? songs.empty : emptyView
        controlContent: barContent
        itemLeading: cover
        itemInfo: songInfo
        itemActions: songs.itemActions ? songs.itemActions : rowMenu
    }

    Component {
        id: emptyView
        Item {
            objectName: "songsEmpty"
            width: parent ? parent.width : 0
            height: MyScreen.u(400)
            MyTextCross {
                anchors.centerIn: parent
                width: parent.width
                text: MyViewStr.texts.tip_songs_empty
                horizontalAlignment: Text.AlignHCenter
                maxLines: 1
            }
        }
    }

    // The bar: play and the count, then at the right end addMusic.
    Component {
        id: barContent
        Item {
            height: MyScreen.u(100)
            readonly property bool editing: !!songs.store && songs.store.isEditing
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: MyScreen.u(10)
                MyBtn {
                    objectName: "songsPlay"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !parent.parent.editing
                    shadow: false
                    size: 100
                    svgName: "play"
                    tap: songs.ctrl && songs.ctrl.canPlay ? () => songs.ctrl.tapPlay() : null
                }
                MyTagContent {
                    objectName: "songsCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: songs.ctrl ? songs.ctrl.countText : ""
                }
            }
            MyBtn {
                objectName: "songsAddMusic"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !parent.editing && !!songs.ctrl && songs.ctrl.addMusicState !== MyListCtrlBtnState.Hide
                shadow: false
                size: 100
                svgImg: "addMusic"
                asyncTap: songs.ctrl && songs.ctrl.addMusicState === MyListCtrlBtnState.Show
                          ? () => new Promise((done, fail) => songs.ctrl.tapAddMusic().then(done, fail)) : null
            }
        }
    }

    // The cover: 160 units with the theme's list-lead style in the list layout (none when song
    // lists show no covers), 600 units without border or shadow in the grid layout ("songIcon"
    // when covers are off). Lists of more than 30 songs drop a cover's picture when its row goes.
    Component {
        id: cover
        Item {
            id: lead
            property var item
            property bool grid
            readonly property bool showCovers: MyListEnv.isShowIconInSongs
            readonly property real s: grid ? 600 : 160
            readonly property bool none: !showCovers && !grid
            readonly property var leadStyle: ThemeStore.mytheme.listLeadImg
            width: none ? 0 : MyScreen.u(s)
            height: width
            visible: !none
            MySongIcon {
                anchors.fill: parent
                visible: lead.showCovers
                song: lead.item
                borderRadius: lead.grid ? 50 : 40
                showBorder: !lead.grid && lead.leadStyle.showBorder
                border: lead.grid ? null : lead.leadStyle.border
                showShadow: !lead.grid && lead.leadStyle.showShadow
                boxShadow: lead.grid ? null : lead.leadStyle.boxShadow
                clearMemoryCacheWhenDispose: !!songs.store && songs.store.count > 30
            }
            // As large as the view: in the grid the cell's square sets its size.
            MySvgImage {
                anchors.centerIn: parent
                visible: !lead.showCovers
                name: "songIcon"
                size: lead.width / MyScreen.factor
            }
        }
    }

    // The name; below it the source-kind tag (with the link icon when the first source has an
    // MD5) and the artist.
    Component {
        id: songInfo
        Item {
            id: infoBox
            property var item
            property bool selected
            implicitHeight: infoColumn.implicitHeight
            readonly property int kind: item ? item.srcType : 10
            readonly property bool linked: !!item && item.hasLinkTag
            Column {
                id: infoColumn
                x: MyScreen.u(30)
                width: infoBox.width - x
                spacing: MyScreen.u(10)
                MyTextMain {
                    objectName: "songName"
                    width: parent.width
                    text: infoBox.item ? infoBox.item.name : ""
                    color: infoBox.selected ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                    fontWeight: Font.Normal
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
                Row {
                    width: parent.width
                    MyTag {
                        id: kindTag
                        objectName: "songKindTag"
                        visible: SongListKit.srcTypeTagShown(infoBox.kind, infoBox.linked)
                        leadSvg: infoBox.linked ? "link" : ""
                        text: SongListKit.srcTypeTag(infoBox.kind)
                    }
                    MyTextCross {
                        objectName: "songArtist"
                        width: parent.width - (kindTag.visible ? kindTag.width : 0)
                        visible: !!infoBox.item && infoBox.item.artist !== ""
                        text: infoBox.item ? infoBox.item.artist : ""
                        horizontalAlignment: Text.AlignLeft
                        maxLines: 1
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    // In edit mode each row has its menu.
    Component {
        id: rowMenu
        Item {
            property var item
            property int index
            property bool editing
            width: editing ? menuBtn.width : 0
            height: menuBtn.height
            visible: editing
            MyBtn {
                id: menuBtn
                objectName: "songRowMenu"
                shadow: false
                size: 100
                svgName: "menu"
                tap: () => songs.ctrl.openItemMenu(parent.index)
            }
        }
    }
}
