import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "搜索歌曲" of a WebDAV folder list: a search bar ("请输入搜索内容", a
// "search" button; submitting searches too) and a folder list of its own rooted at the folder
// that was shown, which navigates, plays and offers its menus by itself. Narrow: the bar above
// the list; wide: the bar on the left half, the list on the right. A search filters what the
// list shows now, so a second search narrows the first; an empty one shows the folder again.
//
// Properties: folder, webdav, origin (the folder list it was opened from), removeTipTitle;
// `sheet` (set by the frame).
Item {
    id: search
    objectName: "webdavSearch"

    property var sheet: null
    property var folder: null
    property var webdav: null
    property var origin: null
    property string removeTipTitle
    readonly property alias results: results

    readonly property bool wide: !MyAdaptiveVH.isColumn

    function runSearch() {
        search.forceActiveFocus()
        results.folderCtrl.search(searchText.text)
    }

    MyTextHolder { id: searchText }
    MyDirListStore {
        id: resultStore
        Component.onCompleted: useUserLayout()
    }

    MouseArea {
        anchors.fill: parent
        onPressed: mouse => { search.forceActiveFocus(); mouse.accepted = false }
    }

    MyInput {
        id: bar
        objectName: "webdavSearchInput"
        x: MyScreen.u(30)
        width: (search.wide ? search.width / 2 : search.width) - MyScreen.u(60)
        holder: searchText
        hintText: "请输入搜索内容"
        onSubmitted: search.runSearch()
        trailing: Component {
            MyBtn {
                objectName: "webdavSearchButton"
                shadow: false
                size: 100
                svgImg: "search"
                tap: () => search.runSearch()
            }
        }
    }

    WebdavFolderList {
        id: results
        objectName: "webdavSearchResults"
        x: search.wide ? search.width / 2 : 0
        y: search.wide ? 0 : bar.height + MyScreen.u(20)
        width: search.wide ? search.width / 2 : search.width
        height: search.height - y
        store: resultStore
        webdav: search.webdav
        root: search.folder
        mode: WebdavFolderListCtrl.Search
        origin: search.origin
        removeTipTitle: search.removeTipTitle
    }
}
