import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The row of the signed-in user's favourites playlist (the music tab, the pick-a-playlist sheet):
// a box 220 units high (50 units in at the sides, 10 above and below) in the theme's favourites
// decoration, holding the cover (the picture "heart" without one), "我喜欢的音乐", the song count
// and an "edit" button. Signed out, a tap and the edit button only toast "请登录账号".
//
// Properties: onTap (a function replacing the tap: the songs page of the favourites).
Item {
    id: favory
    objectName: "playlistFavory"

    property var onTap: null
    readonly property var style: ThemeStore.mytheme.favoryListStyle
    readonly property var leadStyle: ThemeStore.mytheme.listLeadImg

    implicitHeight: MyScreen.u(240)

    Item {
        id: box
        x: MyScreen.u(50)
        y: MyScreen.u(10)
        width: parent.width - MyScreen.u(100)
        height: MyScreen.u(220)

        MyBoxDecoration {
            anchors.fill: parent
            decoration: favory.style.decorationOf(MyScreen.factor)
        }
        MouseArea {
            objectName: "favoryTap"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: favory.onTap ? favory.onTap() : SongListKit.tapFavory()
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: MyScreen.u(30)
            width: parent.width - MyScreen.u(60)
            spacing: MyScreen.u(30)
            MyListIcon {
                objectName: "favoryIcon"
                anchors.verticalCenter: parent.verticalCenter
                imageWidth: 160
                imageHeight: 160
                src: SongListKit.favoryIcon
                animationTag: String(SongListKit.favoryPid)
                borderRadius: 40
                showBorder: favory.leadStyle.showBorder
                border: favory.leadStyle.border
                showShadow: favory.leadStyle.showShadow
                boxShadow: favory.leadStyle.boxShadow
                errorComponent: Item {
                    MySvgImage {
                        anchors.centerIn: parent
                        name: "heart"
                        size: 80
                    }
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - MyScreen.u(160) - editBtn.width - 2 * parent.spacing
                spacing: MyScreen.u(10)
                MyTextMain {
                    objectName: "favoryTitle"
                    width: parent.width
                    text: "我喜欢的音乐"
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                }
                SongNumTag {
                    objectName: "favorySongNum"
                    count: SongListKit.favorySongNum
                }
            }
            MyBtn {
                id: editBtn
                objectName: "favoryEdit"
                anchors.verticalCenter: parent.verticalCenter
                shadow: false
                size: 100
                svgName: "edit"
                tap: () => SongListKit.editFavory()
            }
        }
        MyBoxDecoration {
            anchors.fill: parent
            decoration: favory.style.foregroundDecorationOf(MyScreen.factor)
        }
    }
}
