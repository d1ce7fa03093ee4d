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

    // One folder up, or leave the page at the root.
    function back() {
        if (!dir.ctrl.backAction())
            MyRoute.back()
    }
    Shortcut {
        sequence: "Esc"
        enabled: dir.visible
        onActivated: dir.back()
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: dir.back()
    }

    controlContent: Component {
        Row {
            objectName: "dirBar"
            visible: !(dir.ctrl && dir.ctrl.store && dir.ctrl.store.isEditing)
            height: 100 * MyScreen.factor
            MyListIconBtn {
                objectName: "btnFolderUp"
                anchors.verticalCenter: parent.verticalCenter
                svgImg: "folderUp"
                size: 100 * MyScreen.factor
                onTapped: dir.ctrl.folderUpTap()
            }
            Item { width: 5 * MyScreen.factor; height: 1 }
            MyListTag {
                id: pathCount
                objectName: "dirCount"
                anchors.verticalCenter: parent.verticalCenter
                text: dir.ctrl && dir.ctrl.store ? dir.ctrl.store.count : ""
            }
            Item { width: 10 * MyScreen.factor; height: 1 }
            Text {
                objectName: "dirPath"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, (parent.parent ? parent.parent.width : 0) - 115 * MyScreen.factor - pathCount.width - 10 * MyScreen.factor)
                text: dir.ctrl ? dir.ctrl.folderPath : ""
                color: ThemeStore.mytheme.textCrossColor
                font.pixelSize: 34 * MyScreen.factor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    itemLeading: Component {
        Item {
            id: lead
            property var item
            property bool grid
            readonly property real u: MyScreen.factor
            readonly property real s: (grid ? 600 : 160) * u
            readonly property bool songFile: item && !item.isDir && item.hasSong
            readonly property bool none: songFile && !MyListEnv.isShowIconInSongs && !grid
            width: none ? 0 : s
            height: none ? 0 : s
            visible: !none
            Image {
                anchors.fill: parent
                visible: !!lead.item && !lead.item.isDir
                fillMode: Image.PreserveAspectCrop
                sourceSize: Qt.size(width, height)
                asynchronous: true
                source: !lead.item || lead.item.isDir ? ""
                      : !lead.item.hasSong ? MyImageKit.svgImageUrl("file")
                      : (MyListEnv.isShowIconInSongs && lead.item.hasCover ? lead.item.coverUrl : MyImageKit.svgImageUrl("songIcon"))
            }
            Image {
                anchors.fill: parent
                visible: !!lead.item && lead.item.isDir
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(width, height)
                source: lead.item && lead.item.isDir ? MyImageKit.svgImageUrl("folder") : ""
            }
            Image {
                visible: !!lead.item && lead.item.isDir && lead.item.firstSongCoverUrl.toString() !== ""
                x: 0.325 * lead.s
                y: 0.375 * lead.s
                width: lead.s / 2
                height: width
                fillMode: Image.PreserveAspectCrop
                sourceSize: Qt.size(width, height)
                asynchronous: true
                source: visible ? lead.item.firstSongCoverUrl : ""
            }
        }
    }

    itemInfo: Component {
        Item {
            id: info
            property var item
            readonly property real u: MyScreen.factor
            implicitHeight: col.implicitHeight
            Column {
                id: col
                x: 30 * info.u
                width: info.width - x
                spacing: 10 * info.u
                Text {
                    objectName: "dirName"
                    width: parent.width
                    text: info.item ? info.item.name : ""
                    color: ThemeStore.mytheme.textMainColor
                    font.pixelSize: 40 * info.u
                    font.weight: Font.Normal
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    width: parent.width
                    spacing: 10 * info.u
                    MyListTag {
                        id: countTag
                        visible: !!info.item && info.item.countTag !== ""
                        svgImg: info.item && info.item.countTagIsMusic ? "music" : ""
                        text: info.item ? info.item.countTag : ""
                        fontSize: 28 * info.u
                        implicitHeight: 48 * info.u
                    }
                    MyListTag {
                        id: linkTag
                        visible: !!info.item && info.item.hasLinkTag
                        svgImg: "link"
                        fontSize: 28 * info.u
                        implicitHeight: 48 * info.u
                    }
                    Text {
                        objectName: "dirSecondLine"
                        width: parent.width - (countTag.visible ? countTag.width + parent.spacing : 0)
                               - (linkTag.visible ? linkTag.width + parent.spacing : 0)
                        text: info.item ? info.item.secondLine : ""
                        color: ThemeStore.mytheme.textCrossColor
                        font.pixelSize: 32 * info.u
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
