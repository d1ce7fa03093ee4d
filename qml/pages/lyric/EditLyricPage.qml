import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// "/lyric/editlyric" ("修改歌词信息"): the information of a lyric of the service (the route
// argument; a new record without one); answers the edited record once the service took it
// (LyricFormCtrl).
MyPageBase {
    id: page
    objectName: "editLyricPage"
    title: "修改歌词信息"
    showBackgroundImg: true

    readonly property alias form: form
    LyricFormCtrl {
        id: form
        isEdit: true
        Component.onCompleted: load(MyRoute.arguments)
    }

    LyricInfoForm {
        anchors.fill: parent
        anchors.leftMargin: MyScreen.u(30)
        anchors.rightMargin: MyScreen.u(30)
        form: form
    }
}
