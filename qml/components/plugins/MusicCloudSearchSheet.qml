import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "搜索歌曲" of a music-cloud list: a search bar ("请输入搜索内容", a
// "search" button; Enter searches too) and the results, a music-cloud list over the rows the list
// showed when the sheet opened. Narrow: the bar above the results; wide: the bar on the left half,
// the results on the right. An empty search shows every row again. A tap on the content takes
// the focus from the input.
//
// Properties: origin (the MusicCloudListCtrl it was opened from); `sheet` (set by the frame).
Item {
    id: search
    objectName: "musicCloudSearch"

    property var sheet: null
    property var origin: null
    readonly property alias results: results

    readonly property bool wide: !MyAdaptiveVH.isColumn

    function runSearch() {
        search.forceActiveFocus()
        searchCtrl.search(searchText.text)
    }

    MyTextHolder { id: searchText }
    MusicCloudSearchCtrl {
        id: searchCtrl
        origin: search.origin
    }

    MouseArea {
        anchors.fill: parent
        onPressed: mouse => { search.forceActiveFocus(); mouse.accepted = false }
    }

    MyInput {
        id: bar
        objectName: "musicCloudSearchInput"
        x: MyScreen.u(30)
        width: (search.wide ? search.width / 2 : search.width) - MyScreen.u(60)
        holder: searchText
        hintText: "请输入搜索内容"
        onSubmitted: search.runSearch()
        trailing: Component {
            MyBtn {
                objectName: "musicCloudSearchButton"
                shadow: false
                size: 100
                svgImg: "search"
                tap: () => search.runSearch()
            }
        }
    }

    MusicCloudList {
        id: results
        objectName: "musicCloudSearchResults"
        x: search.wide ? search.width / 2 : 0
        y: search.wide ? 0 : bar.height + MyScreen.u(20)
        width: search.wide ? search.width / 2 : search.width
        height: search.height - y
        listCtrl: searchCtrl.results
    }
}
