import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The songs page "/songs" (title "歌曲"): one playlist's cover and details and its songs. Below a
// view ratio of 1 the cover and details make a header above the list; from 1 up they stand in a
// side panel on the left half (hidden by "pointLeft", leaving a strip with "pointRight"; the
// choice is SongsPageShared.showRowIcon, stored). The cover flies from the playlist's row (both
// tagged with the pid).
//
// The work is SongsPageCtrl's (the load under the access rules, the scroll memory, saving, the
// add-music sheet); a refused playlist closes the page. The song list is made once and moved into
// whichever body shows.
MyPageBase {
    id: page
    objectName: "songsPage"
    title: "歌曲"
    resizeToAvoidBottomInset: false

    readonly property alias pageCtrl: ctrl
    readonly property bool showRowIcon: SongsPageShared.showRowIcon

    SongsPageCtrl {
        id: ctrl
        arguments: page.routeArguments
        onRefused: MyRoute.backFrom(page.routeEntryId)
    }

    // ---- the cover and the details -------------------------------------------------------------

    // The cover: side = the smaller of the room's width and height (capped by maxSize), less 60
    // units; corners of a seventh of it; border and shadow.
    component Cover: Item {
        id: coverBox
        property real maxSize: -1
        readonly property real side: Math.min(width, height, maxSize > 0 ? maxSize : Infinity)
        readonly property real size: Math.max(0, side / MyScreen.factor - 60)
        MyListIcon {
            objectName: "songsCover"
            anchors.centerIn: parent
            imageWidth: coverBox.size
            imageHeight: coverBox.size
            borderRadius: coverBox.size / 7
            showBorder: true
            showShadow: true
            src: ctrl.icon
            animationTag: String(ctrl.pid)
        }
    }

    component Info: MySettingTitleContentBlock {
        objectName: "songsInfo"
        title: ctrl.name
        Column {
            width: parent ? parent.width : 0
            spacing: MyScreen.u(20)
            MyTextCross {
                objectName: "songsPid"
                width: parent.width
                text: "PID: " + ctrl.pid
                horizontalAlignment: Text.AlignLeft
                maxLines: 1
            }
            Row {
                MyTag {
                    objectName: "songsLocalTag"
                    visible: ctrl.type === 101
                    text: "本地歌单"
                }
                AccessTag {
                    objectName: "songsAccessTag"
                    visible: ctrl.type !== 101 && shown !== ""
                    access: ctrl.access
                }
                SongNumTag {
                    objectName: "songsNumTag"
                    visible: ctrl.type !== 101
                    count: ctrl.songNum
                }
                ListenNumTag {
                    objectName: "songsListenTag"
                    visible: ctrl.type !== 101 && shown !== ""
                    count: ctrl.listen
                }
            }
            MyTextCross {
                objectName: "songsDepict"
                visible: ctrl.depict !== ""
                width: parent.width
                text: ctrl.depict
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.WrapAnywhere
                maxLines: 100
            }
        }
    }

    // ---- the song list, made once --------------------------------------------------------------

    Item {
        id: shelf
        visible: false
        // Made once the page has its playlist (the frame hands the arguments over after it made
        // the page).
        Loader {
            id: songList
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            active: !!page.pageCtrl.list
            sourceComponent: PlaylistSongs {
                objectName: "songsList"
                ctrl: page.pageCtrl.list
                empty: emptyView
            }
        }
    }
    Component {
        id: listHolder
        Item {
            Component.onCompleted: songList.parent = this
            Component.onDestruction: if (songList.parent === this) songList.parent = shelf
        }
    }
    Component {
        id: emptyView
        Column {
            objectName: "songsPageEmpty"
            width: parent ? parent.width : 0
            height: MyScreen.u(600)
            topPadding: MyScreen.u(150)
            spacing: MyScreen.u(50)
            MyTextCross {
                width: parent.width
                text: MyViewStr.texts.tip_songs_empty
                horizontalAlignment: Text.AlignHCenter
                maxLines: 1
            }
            MyBtn {
                objectName: "songsAddSong"
                visible: ctrl.enableModify
                anchors.horizontalCenter: parent.horizontalCenter
                text: "添加歌曲"
                svgImg: "addition"
                asyncTap: () => new Promise((done, fail) => ctrl.tapAddMusic().then(done, fail))
            }
        }
    }

    // ---- the layout ----------------------------------------------------------------------------

    MyAdaptiveVHLayout {
        id: layout
        anchors.fill: parent
        bodyRatio: page.showRowIcon || page.width <= 0 ? 0.5 : Math.min(0.5, MyScreen.u(128 + 100) / page.width)
        animations: page.showRowIcon
        narrowBody: Component {
            Column {
                id: column
                readonly property real headerHeight: Math.min(height / 4, width / 2)
                Row {
                    objectName: "songsHeader"
                    x: MyScreen.u(50)
                    width: column.width - MyScreen.u(100)
                    height: column.headerHeight
                    spacing: MyScreen.u(30)
                    Cover {
                        width: column.headerHeight
                        height: column.headerHeight
                    }
                    Flickable {
                        width: parent.width - column.headerHeight - parent.spacing
                        height: parent.height
                        contentHeight: narrowInfo.implicitHeight
                        clip: true
                        boundsBehavior: Flickable.DragAndOvershootBounds
                        Info { id: narrowInfo; width: parent.width }
                    }
                }
                Loader {
                    width: column.width
                    height: column.height - column.headerHeight
                    sourceComponent: listHolder
                }
            }
        }
        wideBody: Component {
            Item {
                id: side
                objectName: "songsSide"
                readonly property real maxCover: Math.min(MyRoute.viewWidth, MyRoute.viewHeight) / 1.5
                Flickable {
                    anchors.fill: parent
                    visible: page.showRowIcon
                    contentHeight: sideColumn.implicitHeight
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    clip: true
                    Column {
                        id: sideColumn
                        width: parent.width
                        topPadding: MyScreen.u(30)
                        MyBtn {
                            objectName: "rowIconHide"
                            anchors.horizontalCenter: parent.horizontalCenter
                            shadow: false
                            svgName: "pointLeft"
                            tap: () => SongsPageShared.setShowRowIcon()
                        }
                        Item { width: 1; height: 0.05 * side.maxCover }
                        Cover {
                            width: parent.width
                            height: Math.min(parent.width, side.maxCover)
                            maxSize: side.maxCover
                        }
                        Info { width: parent.width }
                    }
                }
                MyBtn {
                    objectName: "rowIconShow"
                    visible: !page.showRowIcon
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: MyScreen.u(30)
                    shadow: false
                    svgName: "pointRight"
                    tap: () => SongsPageShared.setShowRowIcon()
                }
            }
        }
        wideSecondaryBody: listHolder
    }
}
