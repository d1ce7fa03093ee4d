import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "搜索歌曲" of a song folder list: a search bar ("请输入搜索内容", a
// "search" button; submitting searches too) and the results, a song folder list of its own over
// the folder being shown. Narrow: the bar above the results; wide: the bar on the left half, the
// results on the right. A search filters what the results show now (MyDirListCtrl.search), so a
// second search narrows the first; an empty one shows the whole folder again. A tap on the content
// takes the focus from the input.
//
// Properties: folder (the folder shown when the sheet opened), pageState, showType,
// removeTipTitle, removeShown, origin (the list it was opened from); `sheet` (set by the frame).
Item {
    id: search
    objectName: "songDirSearch"

    property var sheet: null
    property var folder: null
    property var pageState: null
    property int showType: 1
    property string removeTipTitle
    property bool removeShown: true
    property var origin: null
    readonly property alias results: results

    readonly property bool wide: !MyAdaptiveVH.isColumn

    function runSearch() {
        search.forceActiveFocus()
        results.songCtrl.search(searchText.text)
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
        objectName: "songSearchInput"
        x: MyScreen.u(30)
        width: (search.wide ? search.width / 2 : search.width) - MyScreen.u(60)
        holder: searchText
        hintText: "请输入搜索内容"
        onSubmitted: search.runSearch()
        trailing: Component {
            MyBtn {
                objectName: "songSearchButton"
                shadow: false
                size: 100
                svgImg: "search"
                tap: () => search.runSearch()
            }
        }
    }

    MySongDirList {
        id: results
        objectName: "songSearchResults"
        x: search.wide ? search.width / 2 : 0
        y: search.wide ? 0 : bar.height + MyScreen.u(20)
        width: search.wide ? search.width / 2 : search.width
        height: search.height - y
        store: resultStore
        root: search.folder
        pageState: search.pageState
        showType: search.showType
        removeTipTitle: search.removeTipTitle
        removeShown: search.removeShown
        origin: search.origin
    }
}
