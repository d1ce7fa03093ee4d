import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "选择本地歌曲": the library's local songs with tick boxes (a tap ticks
// a row), then " 取消 " (no answer) and " 确定 " (the ticked songs; "请选择歌曲" without any).
Item {
    id: pickBody
    objectName: "musicCloudLocalPick"

    property var sheet: null
    property var pick: null

    MyListWidget {
        id: rows
        objectName: "musicCloudLocalPickRows"
        width: parent.width
        height: parent.height - buttons.height
        controller: pickBody.pick ? pickBody.pick.rowsCtrl : null
        itemInfo: Component {
            Column {
                id: info
                property var item
                x: MyScreen.u(30)
                spacing: MyScreen.u(10)
                MyTextMain {
                    width: info.width - MyScreen.u(30)
                    text: info.item ? info.item.name : ""
                    fontWeight: Font.Normal
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
                MyTextCross {
                    width: info.width - MyScreen.u(30)
                    text: info.item ? info.item.artist : ""
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
            }
        }
    }

    Row {
        id: buttons
        objectName: "musicCloudLocalPickButtons"
        y: parent.height - height
        anchors.horizontalCenter: parent.horizontalCenter
        height: MyScreen.u(180)
        spacing: MyScreen.u(100)
        MyBtn {
            objectName: "musicCloudLocalPickCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: " 取消 "
            tap: () => pickBody.sheet.close()
        }
        MyBtn {
            objectName: "musicCloudLocalPickOk"
            anchors.verticalCenter: parent.verticalCenter
            text: " 确定 "
            tap: () => {
                const songs = pickBody.pick.answer()
                if (songs === undefined || songs === null) {
                    MyPopup.showSWinToast("请选择歌曲")
                    return
                }
                pickBody.sheet.close(songs)
            }
        }
    }
}
