import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "确定上传歌词？" (LyricUploadFlow as `flow`): "即将上传n个歌词", the
// groups of the ticked files with their sizes, the switch "去除空歌词", and " 取消 " / " 确定 "
// (the run and its progress sheet; this sheet closes with it).
Item {
    id: confirmSheet
    objectName: "lyricUploadConfirm"

    property var sheet: null
    property var flow: null

    function rows() {
        const f = confirmSheet.flow
        if (!f)
            return []
        const row = (title, n) => MySettingListItemData.make({ title: title, infoCross: n + "个", emphasis: true })
        return [
            MySettingListItemData.make({ title: "共选择了" + f.tickedCount + "个歌词", emphasis: true }),
            row(" - 可上传的歌词", f.uploadableCount),
            row(" - 空歌词", f.emptyCount),
            row(" - 和云端重复的本地歌词", f.duplicateCount),
            row(" - 读取失败的本地歌词", f.unreadableCount),
            MySettingListItemData.make({ title: "去除空歌词", infoCross: "不把空的本地歌词上传", emphasis: true,
                                         rightWidget: emptySwitch, onTap: () => f.removeEmpty = !f.removeEmpty })
        ]
    }
    MySimpleListController { id: rowsCtrl }
    Component.onCompleted: rowsCtrl.update_list(rows())
    Connections {
        target: confirmSheet.flow
        function onGroupsChanged() { rowsCtrl.update_list(confirmSheet.rows()) }
    }
    Component {
        id: emptySwitch
        MySwitchBool {
            objectName: "lyricUploadRemoveEmpty"
            value: !!confirmSheet.flow && confirmSheet.flow.removeEmpty
            change: v => confirmSheet.flow.removeEmpty = v
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: buttons.height
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        Column {
            id: column
            width: parent.width
            MyTextMain {
                objectName: "lyricUploadSendText"
                width: parent.width
                topPadding: MyScreen.u(30)
                bottomPadding: MyScreen.u(30)
                text: confirmSheet.flow ? confirmSheet.flow.sendText : ""
                horizontalAlignment: Text.AlignHCenter
            }
            MySettingList { objectName: "lyricUploadGroups"; width: parent.width; controller: rowsCtrl }
        }
    }
    Row {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - height
        height: MyScreen.u(180)
        spacing: MyScreen.u(60)
        MyBtn {
            objectName: "lyricUploadCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: " 取消 "
            tap: () => MyRoute.back()
        }
        MyBtn {
            objectName: "lyricUploadOk"
            anchors.verticalCenter: parent.verticalCenter
            text: " 确定 "
            tap: () => confirmSheet.flow.confirm()
        }
    }
}
