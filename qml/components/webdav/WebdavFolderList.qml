import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The folder browser of one WebDAV connection over the kit's folder list (WebdavFolderListCtrl
// does the work): the bar's folder-up button, entry count, path and — with `uploadTap` — the
// upload button; rows with their picture, name and second line, each ending in a "menu" button
// ("添加到歌单", "重命名", "下载", "详情", "删除"; songs only get the first and third), or in a
// "subtract" button in the picker's selected-songs sheet. The menu's "搜索" opens the sheet
// "搜索歌曲" over the folder shown; "帮助" says what the ".lorimel" folder is for.
//
// Properties (set before the list is complete): store (a MyDirListStore), webdav (the
// connection), root (the entry it starts on; none: the store's list), mode
// (WebdavFolderListCtrl.Browse, Search, Pick or Picked), selection (the picker's
// WebdavSelection), origin (the list a search sheet was opened from), uploadTap (a function
// giving a promise-like; none: no upload button), removeTipTitle.
MyDirList {
    id: folderList
    objectName: "webdavFolderList"

    property var webdav: null
    property var root: null
    property int mode: WebdavFolderListCtrl.Browse
    property var selection: null
    property var origin: null
    property var uploadTap: null
    readonly property alias folderCtrl: folderCtrl

    controller: folderCtrl
    // A folder of a share may hold tens of thousands of entries: its rows are built without
    // holding the window.
    body.asyncBodies: true

    WebdavFolderListCtrl {
        id: folderCtrl
        store: folderList.store
        webdav: folderList.webdav
        mode: folderList.mode
        selection: folderList.selection
        origin: folderList.origin
        removeTipTitle: folderList.removeTipTitle
        onSearchRequested: folderList.openSearch()
        onHelpRequested: MyPopup.showBottomSheet(helpSheet, "帮助")
        onAppendSongsRequested: songs => WebdavBottomSheet.appendSongsToList(songs)
    }

    function initDo(newRoot) {
        folderList.root = newRoot
        folderCtrl.initRoot(newRoot)
    }
    Component.onCompleted: {
        if (root)
            folderCtrl.initRoot(root)
        else
            folderCtrl.initRoot(folderCtrl.rootOfStore())
    }

    // The bar: the kit's folder part, then the upload button.
    controlContent: Component {
        Row {
            objectName: "dirBar"
            visible: !(folderCtrl.store && folderCtrl.store.isEditing)
            height: MyScreen.u(100)
            MyBtn {
                objectName: "btnFolderUp"
                anchors.verticalCenter: parent.verticalCenter
                shadow: false
                size: 100
                svgImg: "folderUp"
                tap: () => folderCtrl.folderUpTap()
            }
            Item { width: MyScreen.u(5); height: 1 }
            MyTagContent {
                id: pathCount
                objectName: "dirCount"
                anchors.verticalCenter: parent.verticalCenter
                text: folderCtrl.store ? folderCtrl.store.count : ""
            }
            Item { width: MyScreen.u(10); height: 1 }
            MyTextCross {
                objectName: "dirPath"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, (parent.parent ? parent.parent.width : 0) - MyScreen.u(115) - pathCount.width
                                - MyScreen.u(10) - (uploadBtn.visible ? uploadBtn.width : 0))
                text: folderCtrl.folderPath
                horizontalAlignment: Text.AlignLeft
                maxLines: 1
                elide: Text.ElideRight
            }
            MyBtn {
                id: uploadBtn
                objectName: "webdavUpload"
                visible: !!folderList.uploadTap
                anchors.verticalCenter: parent.verticalCenter
                shadow: false
                size: 100
                svgName: "upload"
                asyncTap: folderList.uploadTap ? () => folderList.uploadTap() : null
            }
        }
    }

    itemActions: Component {
        Item {
            id: action
            property var item
            property int index
            width: btn.width
            height: btn.height
            MyBtn {
                id: btn
                objectName: folderList.mode === WebdavFolderListCtrl.Picked ? "webdavUnpick" : "webdavRowMenu"
                shadow: false
                size: 100
                svgName: folderList.mode === WebdavFolderListCtrl.Picked ? "subtract" : "menu"
                tap: () => folderList.mode === WebdavFolderListCtrl.Picked ? folderCtrl.unpickRow(action.index)
                                                                          : folderList.openRowMenu(action.item, action.index)
            }
        }
    }

    function openRowMenu(item, index) {
        const rows = []
        if (item.hasSong)
            rows.push(MySettingListItemData.make({
                leaderSvgImg: "share", title: "添加到歌单", infoCross: "将选中的歌曲添加到歌单中", emphasis: true,
                onTap: () => folderCtrl.appendRowSong(index)
            }))
        rows.push(MySettingListItemData.make({
            leaderSvgImg: "edit", title: "重命名", emphasis: true,
            onTap: () => { MyRoute.back(); folderCtrl.renameTap(index) }
        }))
        if (item.hasSong)
            rows.push(MySettingListItemData.make({
                leaderSvgImg: "download", title: "下载", infoCross: "下载选中的网络歌曲", emphasis: true,
                onTap: () => folderCtrl.downloadTicked()
            }))
        rows.push(MySettingListItemData.make({
            leaderSvgImg: "info", title: "详情", emphasis: true,
            onTap: () => folderList.showDetails(index)
        }))
        rows.push(MySettingListItemData.make({
            leaderSvgName: "subtract", title: "删除", emphasis: true,
            onTap: () => folderList.askRemove(item, index)
        }))
        MyPopup.showSelect(item.name, { data: rows })
    }

    property var details: null
    function showDetails(index) {
        folderCtrl.details(index).then(d => {
            if (!d || !d.ok)
                return
            folderList.details = d
            MyPopup.showBottomSheet(detailsSheet, "文件属性")
        })
    }
    function askRemove(item, index) {
        MyPopup.showGetAlert(MyViewStr.text("alert_MyList_remove"), {
            contentStr: "删除该文件，真的会失去它的！\n• " + item.name,
            onConfirmAsync: dialog => folderCtrl.removeRow(index).then(ok => {
                if (ok) {
                    dialog.close(true)
                    MyRoute.back()
                }
            })
        })
    }

    Component {
        id: detailsSheet
        Column {
            objectName: "webdavDetails"
            x: MyScreen.u(50)
            width: parent ? parent.width - 2 * x : 0
            spacing: MyScreen.u(50)
            readonly property var d: folderList.details || {}
            Repeater {
                model: [
                    "文件名：" + (parent.d.name || ""),
                    "路径：" + (parent.d.path || ""),
                    "大小：" + (parent.d.size || ""),
                    "类型：" + (parent.d.type || "")
                ].concat(parent.d.created ? ["创建时间：" + parent.d.created] : [])
                 .concat(parent.d.modified ? ["修改时间：" + parent.d.modified] : [])
                MyTextCross {
                    required property string modelData
                    width: parent.width
                    text: modelData
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
            }
        }
    }

    Component {
        id: helpSheet
        MyMarkdown {
            objectName: "webdavHelp"
            markdown: "* 在Tesselo上传到webdav的歌曲能获得更多优化，能够预览歌曲封面、提取歌词、支持摘要计算以便节省流量、提高速度。\n"
                      + "* Tesselo上传歌曲后，会在当前文件夹创建一个文件夹 [.lorimel]，里面存放了歌曲信息、封面图等，因此请不要删除它。\n"
        }
    }

    // "搜索": a sheet over the folder shown.
    property var searchFolder: null
    function openSearch() {
        folderList.searchFolder = folderCtrl.currentFolder()
        MyPopup.showBottomSheet(searchSheet, "搜索歌曲", { sizeBuilder: h => MyPopup.bottomSheetMaxSize(h) })
    }
    Component {
        id: searchSheet
        Loader {
            property var sheet: null
            onSheetChanged: if (item) item.sheet = sheet
            onLoaded: item.sheet = sheet
            Component.onCompleted: setSource("WebdavFolderSearchSheet.qml", {
                folder: folderList.searchFolder, webdav: folderCtrl.webdav, origin: folderCtrl,
                removeTipTitle: folderList.removeTipTitle
            })
        }
    }
}
