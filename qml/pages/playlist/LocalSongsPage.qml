import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The local songs page ("/songs/local"): the library's songs, and the songs grouped by folder, by
// artist and by album, one view at a time under a row of four tabs. The view chosen is stored
// (setting 1300006) and restored once the library is loaded and no scan runs. The grouped views
// are song folder lists over trees built from the library's category indexes (placeholders show
// while a tree builds); their remove control ignores the checked entries.
//
// The state is LocalSongsPageState's (`pageState`). Each view is made the first time it shows and
// kept while the page lives; a wide window shows the page picture beside the list while the
// shared row-icon flag (SongsPageShared.showRowIcon) is on, else only the button that brings it
// back.
MyPageBase {
    id: page
    objectName: "localSongsPage"
    title: "本地歌曲"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    readonly property alias pageState: pageState
    // The songs view once made (PlaylistLocalSongs).
    readonly property var songsView: songsViewLoader.item
    // LocalSongsPageState.ShowType by position.
    readonly property var dirKeys: ["", "folders", "artist", "album"]

    LocalSongsPageState {
        id: pageState
        onShowTypeChanged: if (showType !== 0) page.buildGroups(showType)
    }
    Component.onCompleted: pageState.startInitContentType()

    // The grouped views' stores (rebuilt when the playing song changes) and views, by ShowType.
    MyDirListStore { id: foldersStore; Component.onCompleted: useUserLayout() }
    MyDirListStore { id: artistsStore; Component.onCompleted: useUserLayout() }
    MyDirListStore { id: albumsStore; Component.onCompleted: useUserLayout() }
    function storeOf(type) { return type === 1 ? foldersStore : type === 2 ? artistsStore : albumsStore }
    property var roots: [null, null, null, null]

    // Builds the tree of a grouped view and restarts its view (when made) on it.
    function buildGroups(type) {
        const store = storeOf(type)
        store.setIsAllShimmer(true)
        pageState.initCategorayRoot(type).then(root => {
            const next = page.roots.slice()
            next[type] = root
            page.roots = next
            const view = dirViews.itemAt(type - 1)
            if (view && view.item)
                view.item.initDo(root)
            store.setIsAllShimmer(false)
        })
    }

    // ---- the tabs and the current view, made once and placed in whichever body shows --------

    // Holds the tabs and views while no body shows them.
    Item {
        id: shelf
        visible: false

        Item {
            id: tabsAndList
            objectName: "localSongsContent"
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0

            Flickable {
                id: tabRow
                objectName: "localSongsTabs"
                width: parent.width
                height: MyScreen.u(100)
                contentWidth: tabs.width
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.DragAndOvershootBounds
                clip: true
                Row {
                    id: tabs
                    leftPadding: MyScreen.u(80)
                    spacing: MyScreen.u(80)
                    rightPadding: MyScreen.u(80)
                    Repeater {
                        model: ["歌曲", "文件夹", "艺术家", "专辑"]
                        MyTextLine {
                            objectName: "localTab" + index
                            text: modelData
                            selected: pageState.showType === index
                            tap: () => index === 0 ? pageState.clickToSongs() : pageState.clickTo(index)
                        }
                    }
                }
            }

            Item {
                id: views
                y: tabRow.height
                width: parent.width
                height: parent.height - tabRow.height

                // Made the first time it shows, then kept.
                Loader {
                    id: songsViewLoader
                    anchors.fill: parent
                    readonly property bool shown: pageState.showType === 0
                    active: false
                    onShownChanged: if (shown) active = true
                    Component.onCompleted: if (shown) active = true
                    visible: shown
                    sourceComponent: PlaylistLocalSongs { objectName: "localSongsView" }
                }
                Repeater {
                    id: dirViews
                    model: 3
                    Loader {
                        id: dirView
                        readonly property int type: index + 1
                        readonly property bool shown: pageState.showType === type
                        anchors.fill: parent
                        active: false
                        onShownChanged: if (shown) active = true
                        Component.onCompleted: if (shown) active = true
                        visible: shown
                        sourceComponent: MySongDirList {
                            objectName: "localDirView_" + page.dirKeys[dirView.type]
                            key: page.dirKeys[dirView.type]
                            store: page.storeOf(dirView.type)
                            root: page.roots[dirView.type]
                            pageState: page.pageState
                            showType: dirView.type
                            removeTipTitle: "忽略选中项"
                        }
                    }
                }
            }
        }

    }

    // ---- the page's layout -------------------------------------------------------------------

    readonly property bool showRowIcon: SongsPageShared.showRowIcon

    MyAdaptiveVHLayout {
        id: layout
        anchors.fill: parent
        bodyRatio: page.showRowIcon || page.width <= 0 ? 0.5 : Math.min(0.5, MyScreen.u(128 + 100) / page.width)
        animations: page.showRowIcon
        narrowBody: listHolder
        wideBody: sidePanel
        wideSecondaryBody: listHolder
    }
    Component {
        id: listHolder
        Item {
            Component.onCompleted: tabsAndList.parent = this
            Component.onDestruction: if (tabsAndList.parent === this) tabsAndList.parent = shelf
        }
    }
    Component {
        id: sidePanel
        Item {
            objectName: "localSongsSide"
            Flickable {
                anchors.fill: parent
                visible: page.showRowIcon
                contentHeight: sideColumn.implicitHeight
                boundsBehavior: Flickable.DragAndOvershootBounds
                Column {
                    id: sideColumn
                    width: parent.width
                    topPadding: MyScreen.u(50)
                    spacing: MyScreen.u(50)
                    MyBtn {
                        objectName: "rowIconHide"
                        anchors.horizontalCenter: parent.horizontalCenter
                        svgName: "pointLeft"
                        tap: () => SongsPageShared.setShowRowIcon()
                    }
                    MyPageSvgImg {
                        width: parent.width
                        height: 0.7 * Math.min(MyRoute.viewWidth / 2, MyRoute.viewHeight) + MyScreen.u(60)
                        svgName: "imgMusical"
                    }
                }
            }
            MyBtn {
                objectName: "rowIconShow"
                visible: !page.showRowIcon
                anchors.horizontalCenter: parent.horizontalCenter
                y: MyScreen.u(50)
                svgName: "pointRight"
                tap: () => SongsPageShared.setShowRowIcon()
            }
        }
    }
}
