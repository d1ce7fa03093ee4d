import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// "/lyric/addlyric" ("创建歌词"): a new lyric of the service with an empty text; answers true once
// it is created (LyricFormCtrl).
MyPageBase {
    id: page
    objectName: "addLyricPage"
    title: "创建歌词"
    showBackgroundImg: true

    readonly property alias form: form
    LyricFormCtrl { id: form }

    LyricInfoForm {
        anchors.fill: parent
        anchors.leftMargin: MyScreen.u(30)
        anchors.rightMargin: MyScreen.u(30)
        form: form
    }
}
