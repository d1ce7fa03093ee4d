import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The folder list of local songs (the folder, artist and album views of the local songs page) over
// the kit's folder list: groups open on a tap, a song plays within its group, the playing song's
// row is marked and the focus control scrolls to it; the menu adds "搜索" (a sheet that filters
// the folder shown) and "添加到歌单". The behaviour is MySongDirListCtrl's.
//
// Properties: store (a MyDirListStore), root (the tree's root entry; the view starts on it),
// pageState (the page's LocalSongsPageState), showType (its grouping), key, removeTipTitle,
// removeShown (the remove control, default true), origin (the view a search sheet was opened
// from). initDo(root) starts over on a new root.
MyDirList {
    id: songDir
    objectName: "mySongDirList"

    property var root: null
    property var pageState: null
    property int showType: 1
    property string key
    property bool removeShown: true
    property var origin: null
    readonly property alias songCtrl: songCtrl

    controller: songCtrl

    MySongDirListCtrl {
        id: songCtrl
        store: songDir.store
        pageState: songDir.pageState
        showType: songDir.showType
        removeTipTitle: songDir.removeTipTitle
        removeShown: songDir.removeShown
        origin: songDir.origin
        onSearchRequested: songDir.openSearch()
    }

    function initDo(newRoot) {
        songDir.root = newRoot
        songCtrl.initRoot(newRoot)
    }
    Component.onCompleted: if (root) songCtrl.initRoot(root)

    function openSearch() {
        songDir.searchFolder = songCtrl.currentFolder()
        MyPopup.showBottomSheet(searchSheet, "搜索歌曲", { sizeBuilder: h => MyPopup.bottomSheetMaxSize(h) })
    }
    property var searchFolder: null
    // Loaded by its address: the sheet's results are a song folder list themselves.
    Component {
        id: searchSheet
        Loader {
            id: searchLoader
            objectName: "songDirSearchLoader"
            property var sheet: null
            onSheetChanged: if (item) item.sheet = sheet
            onLoaded: item.sheet = sheet
            Component.onCompleted: setSource("MySongDirSearchSheet.qml", {
                folder: songDir.searchFolder, pageState: songDir.pageState, showType: songDir.showType,
                removeTipTitle: songDir.removeTipTitle, removeShown: songDir.removeShown, origin: songCtrl
            })
        }
    }
}
