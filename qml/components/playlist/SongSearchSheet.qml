import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the search sheet "搜索歌曲" (SongBottomSheet::showSearchSongs): a one-line input
// "请输入搜索内容" with the "search" button, and the song list the sheet's state made (a tap plays
// from the playlist searched). Enter or the button removes the focus and shows the playlist's songs
// passing the keyword. The input above the list below a view ratio of 1, beside it from 1 up; a tap
// outside the input removes its focus.
//
// Properties: search (the SongSearchSheet), sheet (set by the sheet frame).
Item {
    id: content
    objectName: "songSearchSheet"

    property var sheet: null
    property var search: null
    property Item inputItem: null

    MyTextHolder { id: keyword }

    function unfocus() {
        if (inputItem)
            inputItem.input.field.focus = false
    }
    function run() {
        unfocus()
        if (search)
            search.search(keyword.text)
    }

    TapHandler { onTapped: content.unfocus() }

    component SearchInput: Item {
        height: MyScreen.u(160)
        MyInput {
            id: input
            objectName: "songSearchInput"
            anchors.verticalCenter: parent.verticalCenter
            x: MyScreen.u(30)
            width: parent.width - MyScreen.u(60)
            holder: keyword
            labelText: "请输入搜索内容"
            onSubmitted: content.run()
            trailing: Component {
                MyBtn {
                    objectName: "songSearchButton"
                    svgImg: "search"
                    shadow: false
                    size: 100
                    tap: () => content.run()
                }
            }
        }
        Component.onCompleted: content.inputItem = input
    }

    component Results: PlaylistSongs {
        objectName: "songSearchResults"
        ctrl: content.search ? content.search.list : null
    }

    MyAdaptiveVHLayout {
        anchors.fill: parent
        animations: false
        narrowBody: Component {
            Column {
                SearchInput { id: top; width: parent.width }
                Results { width: parent.width; height: parent.height - top.height }
            }
        }
        wideBody: Component {
            Item { SearchInput { width: parent.width } }
        }
        wideSecondaryBody: Component {
            Results {}
        }
    }
}
