import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Tabs

// The search page "/search": the keyword box, the type bar and the result area — one column
// below a view ratio of 1, the box and the bar beside the results from 1 up. The search type is
// SearchState's (restored by the route's guard); the keyword, the results and their lists are
// this page's (SearchPageCtrl). A tap that no control takes removes the focus from the box; the
// box gets the focus 500 ms after the page opens.
MyPageBaseVH {
    id: page
    objectName: "searchPage"
    title: "搜索"

    property Item keywordInput: null
    readonly property int localType: 1
    readonly property SearchPageCtrl searchCtrl: ctrl

    MyTextHolder { id: keyword }
    SearchPageCtrl {
        id: ctrl
        keyword: keyword.text
    }

    function unfocus() {
        if (keywordInput)
            keywordInput.input.field.focus = false
    }
    function search() {
        unfocus()
        return ctrl.onSearchBtnTap()
    }

    Timer {
        interval: 500
        running: true
        onTriggered: {
            if (page.keywordInput)
                page.keywordInput.input.field.forceActiveFocus()
        }
    }
    TapHandler {
        onTapped: page.unfocus()
    }

    narrowBody: Component {
        Column {
            SearchBar { width: parent.width }
            TypeBar { width: parent.width }
            ResultArea {
                width: parent.width
                height: parent.height - MyScreen.u(150) - MyScreen.u(160)
            }
        }
    }
    wideBody: Component {
        Column {
            SearchBar { width: parent.width }
            TypeBar { width: parent.width }
        }
    }
    wideSecondaryBody: Component {
        ResultArea {}
    }

    // ---- the keyword box
    component SearchBar: Item {
        id: bar
        height: MyScreen.u(160)
        MyInput {
            id: input
            objectName: "searchInput"
            anchors.verticalCenter: parent.verticalCenter
            x: MyScreen.u(30)
            width: parent.width - MyScreen.u(60)
            holder: keyword
            hintText: "请输入搜索内容"
            onSubmitted: page.search()
            trailing: Component {
                MyBtn {
                    objectName: "searchButton"
                    svgImg: "search"
                    shadow: false
                    size: 100
                    tap: () => page.search()
                }
            }
            SharedFlight { tag: "Global Search Bar"; arrives: true }
        }
        Component.onCompleted: page.keywordInput = input
    }

    // ---- the type bar
    component TypeBar: Row {
        id: types
        objectName: "typeBar"
        height: MyScreen.u(150)
        Repeater {
            model: SearchState.typeBar
            Item {
                required property var modelData
                width: types.width / SearchState.typeBar.length
                height: types.height
                MyTextLine {
                    objectName: "searchType" + modelData.type
                    anchors.centerIn: parent
                    text: modelData.label
                    selected: SearchState.searchType === modelData.type
                    tap: () => SearchState.searchType = modelData.type
                }
            }
        }
    }

    // ---- the results of the current type
    component ResultArea: Item {
        id: area
        objectName: "resultArea"
        readonly property int type: SearchState.searchType
        readonly property bool shows: ctrl.resultsRevision >= 0 && ctrl.hasResult(type)

        // The local songs view over the page's filtered store: it loads the library 500 ms
        // after it is made, and a tap plays the song within the library.
        PlaylistLocalSongs {
            objectName: "localResults"
            anchors.fill: parent
            visible: area.type === page.localType
            enableCheck: false
            songs: ctrl.localStore
        }

        // The other types: each list is made the first time its type has a result, then kept.
        // Bilibili videos have a list of their own (BiliVideoListWidget).
        Repeater {
            model: [0, 2, 3, 4]
            Loader {
                id: kept
                required property int modelData
                objectName: "results" + modelData
                anchors.fill: parent
                property bool made: false
                readonly property bool has: ctrl.resultsRevision >= 0 && ctrl.hasResult(modelData)
                onHasChanged: if (has) made = true
                Component.onCompleted: if (has) made = true
                active: made
                visible: area.type === modelData && has
                // Playlists show in the playlist list, lyrics in the lyric list, users in the user
                // list, videos in the video list.
                sourceComponent: modelData === 0 ? playlistResults : modelData === 2 ? lyricResults
                               : modelData === 3 ? userResults : biliResults
                Component {
                    id: biliResults
                    // "ctrl" inside the widget names its own controller: the page's is reached through the page.
                    BiliVideoListWidget { store: page.searchCtrl.storeObjectOf(4) }
                }
                Component {
                    id: playlistResults
                    // The playlists: the playlist list (no checks, no dragging, access tags);
                    // a tap opens the playlist under its access rules.
                    PlayListsDetail {
                        objectName: "playlistResults"
                        ctrl: page.searchCtrl.playlistList()
                    }
                }
                Component {
                    id: userResults
                    UserList { store: page.searchCtrl.storeObjectOf(kept.modelData) }
                }
                Component {
                    id: lyricResults
                    // The lyrics: the lyric list without checks, dragging or edit buttons.
                    LyricCtrlList {
                        objectName: "lyricResults"
                        listCtrl: page.searchCtrl.lyricList()
                    }
                }
            }
        }

        MyTextCross {
            objectName: "searchPlaceholder"
            anchors.centerIn: parent
            width: parent.width
            visible: area.type !== page.localType && !area.shows
            text: ctrl.resultsRevision >= 0 ? ctrl.placeholderOf(area.type) : ""
            maxLines: 1
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
