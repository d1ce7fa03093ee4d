import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The song editor of a music-cloud file ("/plugins/cloud/editSong", "修改歌曲信息"): the cover
// (a picked picture replaces it), "歌曲名称" (1 to 1000 characters) and "艺术家" (0 to 1000), and
// "  修改  ", which answers the edited copy to the list. Leaving otherwise answers nothing. The
// checks and the copy are EditMusicCloudSongCtrl's.
MyPageBase {
    id: page
    objectName: "editMusicCloudSong"
    title: "修改歌曲信息"
    showBackgroundImg: true

    readonly property alias editCtrl: editCtrl
    readonly property bool wide: !MyAdaptiveVH.isColumn
    readonly property real v: Math.min(ThemeStore.viewWidth, ThemeStore.viewHeight) / 2

    EditMusicCloudSongCtrl {
        id: editCtrl
        Component.onCompleted: {
            load(MyRoute.arguments)
            nameText.text = songName
            artistText.text = songArtist
        }
    }
    MyTextHolder { id: nameText }
    MyTextHolder { id: artistText }

    MouseArea {
        anchors.fill: parent
        onPressed: mouse => { page.forceActiveFocus(); mouse.accepted = false }
    }

    Flickable {
        id: form
        width: page.wide ? parent.width / 2 : parent.width
        height: page.wide ? parent.height : parent.height - saveBox.height
        contentHeight: formColumn.implicitHeight
        boundsBehavior: Flickable.DragAndOvershootBounds
        Column {
            id: formColumn
            width: parent.width
            topPadding: MyScreen.u(50)
            spacing: MyScreen.u(40)
            MyImage {
                objectName: "editCloudCover"
                anchors.horizontalCenter: parent.horizontalCenter
                width: page.v
                height: page.v
                imageWidth: page.v / MyScreen.factor
                imageHeight: page.v / MyScreen.factor
                borderRadius: page.v / 7 / MyScreen.factor
                showShadow: true
                src: editCtrl.coverSrc
                enableImagePicker: true
                imagePicked: text => editCtrl.setCover(text)
                errorComponent: Component {
                    MySvgImage { name: "songIcon"; size: page.v / MyScreen.factor }
                }
            }
            MyInput {
                objectName: "editCloudName"
                width: parent.width
                margin: 30
                holder: nameText
                labelText: "歌曲名称"
                errText: "限制1 ~ 1000个字符"
                regex: /^[\s\S]{1,1000}$/
            }
            MyInput {
                objectName: "editCloudArtist"
                width: parent.width
                margin: 30
                holder: artistText
                labelText: "艺术家"
                errText: "限制0 ~ 1000个字符"
                regex: /^[\s\S]{0,1000}$/
            }
        }
    }
    Item {
        id: saveBox
        x: page.wide ? parent.width / 2 : 0
        y: page.wide ? 0 : parent.height - height
        width: page.wide ? parent.width / 2 : parent.width
        height: page.wide ? parent.height : MyScreen.u(200)
        MyBtn {
            objectName: "editCloudSave"
            anchors.centerIn: parent
            text: "  修改  "
            tap: () => {
                const saved = editCtrl.save(nameText.text, artistText.text)
                if (saved !== undefined && saved !== null)
                    MyRoute.back(saved)
            }
        }
    }
}
