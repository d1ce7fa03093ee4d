import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The music-cloud page ("/plugins/cloud", "音乐云盘"): the user's root folder as a music-cloud list
// with uploads, the menu, removal and saving of edits. Wide windows show the page picture "cloud"
// on the left and the list on the right. The work is MusicCloudPageCtrl's.
MyPageBase {
    id: page
    objectName: "musicCloudPage"
    title: "音乐云盘"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    readonly property alias pageCtrl: pageCtrl

    MusicCloudPageCtrl { id: pageCtrl }

    MyAdaptiveVHLayout {
        id: layout
        anchors.fill: parent
        bodyRatio: 0.5
        narrowBody: listHolder
        wideBody: sidePanel
        wideSecondaryBody: listHolder
    }
    // The list lives here and moves into whichever body shows it.
    Item {
        id: shelf
        visible: false
        MusicCloudList {
            id: cloudList
            anchors.fill: parent
            listCtrl: pageCtrl.list
        }
    }
    Component {
        id: listHolder
        Item {
            Component.onCompleted: cloudList.parent = this
            Component.onDestruction: if (cloudList.parent === this) cloudList.parent = shelf
        }
    }
    Component {
        id: sidePanel
        Flickable {
            objectName: "musicCloudSide"
            contentHeight: sideColumn.implicitHeight
            boundsBehavior: Flickable.DragAndOvershootBounds
            Column {
                id: sideColumn
                width: parent.width
                topPadding: MyScreen.u(50)
                MyPageSvgImg {
                    width: parent.width
                    height: 0.7 * Math.min(MyRoute.viewWidth / 2, MyRoute.viewHeight) + MyScreen.u(60)
                    svgName: "cloud"
                }
            }
        }
    }
}
