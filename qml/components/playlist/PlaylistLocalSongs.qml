import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The local songs list view: the library's songs (PlaylistStore.localLibrary) through the list
// kit, with the tip line of scans above them, the play button, the count and the rescan button in
// the bar, the scan options sheet "扫描歌曲", the sort sheet "排序" and each row's menu. 500 ms
// after it is made it loads the library from its rows (or waits for the running scan).
//
// The work is C++'s: LocalSongsViewCtrl (`viewCtrl`: loads, deleting, ignoring, playing),
// PlaylistLocalSongsStore (`songsStore`: the library's own list) and PlaylistLocalSongsCtrl
// (`listCtrl`: the kit's hooks and the list menu).
//
// Properties: enableCheck (default true), header and empty (Components that replace the tip line
// and the empty view), songs (a PlaylistLocalSongsStore of the caller's, such as the search
// page's filtered one, shown in place of the view's own; set when the view is made), picker (a
// picker's hooks, such as the local-song picker's SongSelectCtrl: its tap, selected mark, focus
// control and row menu replace the list's own and the edit button is hidden; set when the view is
// made). A picker's rows never offer the file's deletion.
Item {
    id: local
    objectName: "playlistLocalSongs"

    property bool enableCheck: true
    property Component header: null
    property Component empty: null
    readonly property alias viewCtrl: viewCtrl
    readonly property alias listCtrl: listCtrl
    property PlaylistLocalSongsStore songs: null
    property QtObject picker: null
    readonly property PlaylistLocalSongsStore songsStore: songs ? songs : ownStore
    readonly property alias list: list
    readonly property var library: viewCtrl.library

    // LoadLocalSongsType_e by position.
    readonly property int tryLoadCache: 0
    readonly property int showPopupScan: 1

    LocalSongsViewCtrl {
        id: viewCtrl
        onScanOptionsRequested: local.openScanOptions()
    }
    PlaylistLocalSongsStore { id: ownStore }
    PlaylistLocalSongsCtrl {
        id: listCtrl
        store: local.songsStore
        view: viewCtrl
        picker: local.picker
        enableCheck: local.enableCheck
        onSortRequested: local.openSort()
    }
    Timer {
        interval: 500
        running: true
        onTriggered: viewCtrl.load(local.tryLoadCache)
    }

    // ---- the sheets ------------------------------------------------------------------------

    property var scanOptions: null
    function openScanOptions() {
        const options = viewCtrl.makeScanOptions()
        local.scanOptions = options
        MyPopup.showBottomSheet(scanSheet, "扫描歌曲", { sizeBuilder: h => MyPopup.bottomSheetMaxSize(h) })
            .then(() => options.close())
    }
    Component {
        id: scanSheet
        LocalScanOptionsSheet { options: local.scanOptions }
    }

    function openSort() {
        if (!local.library)
            return
        MyPopup.showBottomSheet(sortSheet, "排序", { sizeBuilder: h => MyPopup.bottomSheetMaxSize(h) })
    }
    Component {
        id: sortSheet
        SongSortSheet {
            sortType: local.library.sortType
            sortOrder: local.library.sortOrder
            onChosen: (key, order) => {
                viewCtrl.sort(key, order)
                sheet.close()
            }
        }
    }

    // The row's menu: in a picker the picker's own; otherwise the file's deletion and its place.
    function openRowMenu(item, index) {
        if (local.picker)
            listCtrl.openPickerMenu(index)
        else
            local.openItemMenu(item)
    }
    function openItemMenu(item) {
        const sid = item.sid
        const path = item.path
        MyPopup.showSelect(item.name, { data: [
            MySettingListItemData.make({
                leaderSvgName: "delete", title: "删除文件", infoCross: "这将把这个歌曲文件删除，而不是移出歌单！",
                emphasis: true, rightWidget: arrow,
                onTap: () => local.askDeleteFile(sid, path)
            }),
            MySettingListItemData.make({ title: "歌曲文件所在位置", infoCross: path, emphasis: true })
        ] })
    }
    function askDeleteFile(sid, path) {
        MyPopup.showGetAlert("是否删除该歌曲文件", {
            contentStr: "真的会失去它的！\n" + path,
            onConfirmAsync: dialog => listCtrl.deleteFile(sid).then(done => {
                // LocalSongsViewCtrl.DeleteOne: 0 deleted; a failure or a missing file keeps the dialog.
                if (done === 0) {
                    dialog.close(true)
                    MyRoute.back()
                }
            })
        })
    }
    Component { id: arrow; MySimpleBtn_pointRight {} }

    // ---- the list --------------------------------------------------------------------------

    MyListWidget {
        id: list
        anchors.fill: parent
        controller: listCtrl
        header: local.header ? local.header : tipLine
        empty: local.empty ? local.empty : emptyView
        controlContent: barContent
        itemLeading: cover
        itemInfo: songInfo
        itemActions: rowMenu
    }

    // The tip line: nothing while the tip is empty; the tip in liquid fill, its height changing
    // over 300 ms.
    Component {
        id: tipLine
        Item {
            id: tipBox
            objectName: "localTipLine"
            readonly property string tip: local.library ? local.library.tipString : ""
            // The text stays while the line closes.
            property string shown: ""
            onTipChanged: if (tip !== "") shown = tip
            Component.onCompleted: shown = tip
            height: tip !== "" ? MyScreen.u(150) : 0
            clip: true
            Behavior on height { NumberAnimation { duration: 300 } }
            // The fill draws from its left edge: as wide as the text, it sits centred.
            TextMetrics {
                id: tipMetrics
                font.pixelSize: MyScreen.u(60)
                font.bold: true
                text: tipBox.shown
            }
            MyTextLiquidFill {
                objectName: "localTip"
                anchors.centerIn: parent
                width: Math.min(parent.width, Math.ceil(tipMetrics.advanceWidth) + MyScreen.u(10))
                visible: tipBox.height > 0
                running: tipBox.tip !== ""
                text: tipBox.shown
            }
        }
    }

    Component {
        id: emptyView
        Column {
            objectName: "localEmpty"
            topPadding: MyScreen.u(100)
            spacing: MyScreen.u(50)
            MyTextCross {
                width: parent.width
                text: MyViewStr.texts.tip_songs_empty
                horizontalAlignment: Text.AlignHCenter
                maxLines: 1
            }
            MyBtn {
                objectName: "localScanButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "扫描本地歌曲"
                tap: () => viewCtrl.load(local.showPopupScan)
            }
        }
    }

    // The bar: play (outside edit mode), the count, and at the right end the rescan button.
    Component {
        id: barContent
        Item {
            height: MyScreen.u(100)
            readonly property bool editing: local.songsStore.isEditing
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: MyScreen.u(10)
                MyBtn {
                    objectName: "localPlay"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !parent.parent.editing
                    shadow: false
                    size: 100
                    svgName: "play"
                    tap: local.library && local.library.songCount > 0 ? () => viewCtrl.play() : null
                }
                MyTagContent {
                    objectName: "localCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: local.songsStore.isEditing && local.songsStore.checkedCount > 0
                          ? local.songsStore.checkedCount + "/" + local.songsStore.count : String(local.songsStore.count)
                }
            }
            MyBtn {
                objectName: "localRescan"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !parent.editing && !viewCtrl.isLoading
                shadow: false
                size: 100
                svgName: "reload"
                tap: () => viewCtrl.load(local.showPopupScan)
            }
            MyActivityIndicator {
                objectName: "localRescanLoading"
                anchors.right: parent.right
                anchors.rightMargin: MyScreen.u(25)
                anchors.verticalCenter: parent.verticalCenter
                visible: !parent.editing && viewCtrl.isLoading
                radius: 20
                color: ThemeStore.mytheme.btnContentColor
            }
        }
    }

    // The cover (when song lists show covers), else the song picture.
    Component {
        id: cover
        Item {
            property var item
            property bool grid
            readonly property real s: grid ? 600 : 160
            readonly property bool none: !MyListEnv.isShowIconInSongs && !grid
            width: none ? 0 : MyScreen.u(s)
            height: width
            visible: !none
            MySongIcon {
                anchors.fill: parent
                visible: !!parent.item && parent.item.coverSrc !== ""
                song: visible ? parent.item : null
                borderRadius: 40
                clearMemoryCacheWhenDispose: local.songsStore.count < 30
            }
            MySvgImage {
                anchors.centerIn: parent
                visible: !parent.item || parent.item.coverSrc === ""
                name: "songIcon"
                size: parent.s
            }
        }
    }

    // The name; below it the hash mark when the file has an MD5, then the artist.
    Component {
        id: songInfo
        Item {
            id: infoBox
            property var item
            property bool selected
            implicitHeight: infoColumn.implicitHeight
            Column {
                id: infoColumn
                x: MyScreen.u(30)
                width: infoBox.width - x
                spacing: MyScreen.u(10)
                MyTextMain {
                    objectName: "localSongName"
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
                        id: linkTag
                        visible: !!infoBox.item && infoBox.item.hasLinkTag
                        leadSvg: "link"
                    }
                    MyTextCross {
                        width: parent.width - (linkTag.visible ? linkTag.width : 0)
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

    Component {
        id: rowMenu
        Item {
            property var item
            property int index
            property bool editing
            width: editing ? 0 : menuBtn.width
            height: menuBtn.height
            visible: !editing
            MyBtn {
                id: menuBtn
                objectName: "localRowMenu"
                shadow: false
                size: 100
                svgName: "menu"
                tap: () => local.openRowMenu(parent.item, parent.index)
            }
        }
    }
}
