import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The folder browser: a full list of folder entries (MyDirEntity_c) whose bar shows the folder-up
// button, the entry count and the path (outside edit mode), rows with a folder, file or song
// picture and two lines, and one folder up on Esc or the mouse's back button before the page is
// left. The moves inside the tree come from the controller (a MyDirListCtrl or a concrete folder
// list's subclass of it).
//
//   MyDirList { store: dirStore; Component.onCompleted: ctrl.initRoot(root) }
//   MyDirList { controller: MySongDirCtrl { store: dirStore } }
MyList {
    id: dir
    objectName: "myDirList"

    property var store: null
    property var controller: null
    property bool isNetworkSongs: false
    property string removeTipTitle

    ctrl: controller ? controller : ownCtrl

    MyDirListCtrl {
        id: ownCtrl
        store: dir.controller ? null : dir.store
        isNetworkSongs: dir.isNetworkSongs
        removeTipTitle: dir.removeTipTitle
    }

    // The window's back action (Esc, the mouse's back button) goes up a folder before it leaves
    // the page: the list intercepts it for the page or sheet it is shown in (the navigator's top
    // entry when it is made or shown), and lets it through at the root.
    property int backEntry: 0
    function interceptBack() {
        if (!visible || MyRoute.topId <= 0)
            return
        backEntry = MyRoute.topId
        MyRoute.setBackIntercept(backEntry, () => dir.ctrl.backAction())
    }
    onVisibleChanged: if (visible) interceptBack()
    Component.onCompleted: interceptBack()
    Component.onDestruction: if (backEntry > 0 && MyRoute.topId === backEntry) MyRoute.setBackIntercept(backEntry, null)

    controlContent: Component {
        Row {
            objectName: "dirBar"
            visible: !(dir.ctrl && dir.ctrl.store && dir.ctrl.store.isEditing)
            height: MyScreen.u(100)
            MyBtn {
                objectName: "btnFolderUp"
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: 0
                shadow: false
                size: 100
                svgImg: "folderUp"
                tap: () => dir.ctrl.folderUpTap()
            }
            Item { width: MyScreen.u(5); height: 1 }
            MyTagContent {
                id: pathCount
                objectName: "dirCount"
                anchors.verticalCenter: parent.verticalCenter
                text: dir.ctrl && dir.ctrl.store ? dir.ctrl.store.count : ""
            }
            Item { width: MyScreen.u(10); height: 1 }
            MyTextCross {
                objectName: "dirPath"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, (parent.parent ? parent.parent.width : 0) - MyScreen.u(115) - pathCount.width - MyScreen.u(10))
                text: dir.ctrl ? dir.ctrl.folderPath : ""
                horizontalAlignment: Text.AlignLeft
                maxLines: 1
                elide: Text.ElideRight
            }
        }
    }

    // The row's picture: s by s units (160 in the list, 600 in the grid), corners c (40 / 50). In
    // the grid the cell's square sets the view's size (smaller than 600 units in a narrow window,
    // or while the cell is marked): the pictures take the view's size, never s.
    itemLeading: Component {
        Item {
            id: lead
            property var item
            property bool grid
            readonly property real s: grid ? 600 : 160
            readonly property real c: grid ? 50 : 40
            readonly property bool songFile: !!item && !item.isDir && item.hasSong
            // A song file in the list layout shows nothing when song lists show no covers.
            readonly property bool none: songFile && !MyListEnv.isShowIconInSongs && !grid
            readonly property bool dropWhenGone: !!dir.ctrl && !!dir.ctrl.store && dir.ctrl.store.count < 30
            // The side the view is given, in design units.
            readonly property real shown: width / MyScreen.factor
            width: none ? 0 : MyScreen.u(s)
            height: none ? 0 : MyScreen.u(s)
            visible: !none

            // A file: its cover when it is a song with one (covers shown), else a picture.
            MySongIcon {
                anchors.fill: parent
                visible: !!lead.item && !lead.item.isDir && lead.songFile && MyListEnv.isShowIconInSongs && lead.item.hasCover
                song: visible ? lead.item : null
                borderRadius: lead.c
                clearMemoryCacheWhenDispose: lead.dropWhenGone
            }
            MySvgImage {
                anchors.centerIn: parent
                visible: !!lead.item && !lead.item.isDir && !(lead.songFile && MyListEnv.isShowIconInSongs && lead.item.hasCover)
                name: lead.songFile ? "songIcon" : "file"
                size: lead.shown
                fit: Image.PreserveAspectCrop
            }
            // A folder: the folder picture, with its first song's cover over it.
            MySvgImage {
                anchors.centerIn: parent
                visible: !!lead.item && lead.item.isDir
                name: "folder"
                size: lead.shown
            }
            MyImage {
                visible: !!lead.item && lead.item.isDir && lead.item.firstSongCoverSrc !== ""
                x: 0.325 * parent.width
                y: 0.375 * parent.height
                width: parent.width / 2
                height: parent.height / 2
                src: visible ? lead.item.firstSongCoverSrc : ""
                borderRadius: lead.shown / 10
                clearMemoryCacheWhenDispose: lead.dropWhenGone
            }
        }
    }

    // The row's two lines: the name; then the count tag, the hash tag and the artist or path.
    itemInfo: Component {
        Item {
            id: info
            property var item
            implicitHeight: col.implicitHeight
            Column {
                id: col
                x: MyScreen.u(30)
                width: info.width - x
                spacing: MyScreen.u(10)
                MyTextMain {
                    objectName: "dirName"
                    width: parent.width
                    text: info.item ? info.item.name : ""
                    fontWeight: Font.Normal
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
                Row {
                    width: parent.width
                    MyTag {
                        id: countTag
                        visible: !!info.item && info.item.countTag !== ""
                        leadSvg: info.item && info.item.countTagIsMusic ? "music" : ""
                        text: info.item ? info.item.countTag : ""
                    }
                    MyTag {
                        id: linkTag
                        visible: !!info.item && info.item.hasLinkTag
                        leadSvg: "link"
                    }
                    MyTextCross {
                        objectName: "dirSecondLine"
                        width: parent.width - (countTag.visible ? countTag.width : 0) - (linkTag.visible ? linkTag.width : 0)
                        text: info.item ? info.item.secondLine : ""
                        horizontalAlignment: Text.AlignLeft
                        maxLines: 1
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
