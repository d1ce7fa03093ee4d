import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The music-cloud list over the kit: a file row shows its cover (or "songIcon") and its song name
// above its artist; the bar holds the count tag and, with upload on and outside edit mode, the
// "upload" button; the empty view "空空如也~" offers "上传歌曲". In edit mode a file row carries a
// "menu" button with "修改信息" and "下载". The menu's "搜索" opens the sheet "搜索歌曲".
// The behaviour is MusicCloudListCtrl's (`listCtrl`).
Item {
    id: cloudList
    objectName: "musicCloudList"

    property MusicCloudListCtrl listCtrl: null
    readonly property var store: listCtrl ? listCtrl.store : null
    readonly property alias list: list

    function openRowMenu(item, index) {
        MyPopup.showSelect(item.name, { data: [
            MySettingListItemData.make({
                leaderSvgName: "edit", title: "修改信息", emphasis: true, rightWidget: arrow,
                onTap: () => { MyRoute.back(); cloudList.listCtrl.editRow(index) }
            }),
            MySettingListItemData.make({
                leaderSvgName: "download", title: "下载", emphasis: true,
                onTap: () => { if (cloudList.listCtrl.downloadRow(index)) MyRoute.back() }
            })
        ] })
    }
    Component { id: arrow; MySimpleBtn_pointRight {} }

    Connections {
        target: cloudList.listCtrl
        function onSearchRequested() {
            MyPopup.showBottomSheet(searchSheet, "搜索歌曲", { sizeBuilder: h => MyPopup.bottomSheetMaxSize(h) })
        }
    }
    // Loaded by its address: the sheet's results are a music-cloud list themselves.
    Component {
        id: searchSheet
        Loader {
            objectName: "musicCloudSearchLoader"
            property var sheet: null
            onSheetChanged: if (item) item.sheet = sheet
            onLoaded: item.sheet = sheet
            Component.onCompleted: setSource("MusicCloudSearchSheet.qml", { origin: cloudList.listCtrl })
        }
    }

    MyListWidget {
        id: list
        anchors.fill: parent
        controller: cloudList.listCtrl
        empty: emptyView
        controlContent: barContent
        itemLeading: cover
        itemInfo: songInfo
        itemActions: rowAction
    }

    Component {
        id: emptyView
        Column {
            objectName: "musicCloudEmpty"
            topPadding: MyScreen.u(100)
            spacing: MyScreen.u(50)
            MyTextCross {
                width: parent.width
                text: "空空如也~"
                horizontalAlignment: Text.AlignHCenter
                maxLines: 1
            }
            MyBtn {
                objectName: "musicCloudEmptyUpload"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "上传歌曲"
                tap: () => cloudList.listCtrl.upload()
            }
        }
    }

    Component {
        id: barContent
        Item {
            height: MyScreen.u(100)
            MyTagContent {
                objectName: "musicCloudCount"
                anchors.verticalCenter: parent.verticalCenter
                text: cloudList.listCtrl ? cloudList.listCtrl.cloudCountText : ""
            }
            MyBtn {
                objectName: "musicCloudUpload"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !!cloudList.listCtrl && cloudList.listCtrl.enableUpload && !!cloudList.store && !cloudList.store.isEditing
                shadow: false
                size: 100
                svgName: "upload"
                tap: () => cloudList.listCtrl.upload()
            }
        }
    }

    // 160 units in list layout, 600 in grid (a grid cell is at most 600 wide, as in the song
    // lists); covers when song lists show them.
    Component {
        id: cover
        Item {
            id: pic
            property var item
            property bool grid
            // In the grid the cell's square sets the size (smaller while the cell is marked).
            readonly property real s: grid ? 600 : 160
            readonly property bool showCover: MyListEnv.isShowIconInSongs && !!item && item.isFile
            readonly property bool none: !!item && item.isFile && !MyListEnv.isShowIconInSongs && !grid
            readonly property real radius: grid ? MyScreen.u(100) : MyScreen.u(80)
            width: none ? 0 : MyScreen.u(grid ? s : 160)
            height: width
            visible: !none
            MyImage {
                objectName: "musicCloudCover"
                anchors.fill: parent
                visible: pic.showCover && pic.item.coverSrc !== ""
                src: visible ? pic.item.coverSrc : ""
                borderRadius: pic.radius
                clearMemoryCacheWhenDispose: !!cloudList.store && cloudList.store.count < 30
            }
            MySvgImage {
                objectName: "musicCloudNoCover"
                anchors.centerIn: parent
                visible: !!pic.item && (pic.item.isFile ? !(pic.showCover && pic.item.coverSrc !== "") : false)
                name: "songIcon"
                size: pic.grid ? pic.width / MyScreen.factor : 160
            }
            MySvgImage {
                anchors.centerIn: parent
                visible: !!pic.item && !pic.item.isFile
                name: "folder"
                size: pic.grid ? pic.width / MyScreen.factor : 160
            }
        }
    }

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
                visible: !!infoBox.item && infoBox.item.hasRecord
                MyTextMain {
                    objectName: "musicCloudName"
                    width: parent.width
                    text: infoBox.item ? infoBox.item.name : ""
                    color: infoBox.selected ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                    fontWeight: Font.Normal
                    horizontalAlignment: infoBox.item && !infoBox.item.isFile ? Text.AlignHCenter : Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
                MyTextCross {
                    width: parent.width
                    visible: !!infoBox.item && infoBox.item.isFile
                    text: infoBox.item ? infoBox.item.artist : ""
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
            }
        }
    }

    Component {
        id: rowAction
        Item {
            property var item
            property int index
            property bool editing
            readonly property bool shown: editing && !!item && item.isFile && item.hasRecord
            width: shown ? menuBtn.width : 0
            height: menuBtn.height
            visible: shown
            MyBtn {
                id: menuBtn
                objectName: "musicCloudRowMenu"
                shadow: false
                size: 100
                svgName: "menu"
                tap: () => cloudList.openRowMenu(parent.item, parent.index)
            }
        }
    }
}
