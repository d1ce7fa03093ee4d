import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/hideSetting" (a long press on the about page's logo): tools for finding faults. A long
// press on the note at the top turns the administration row on or off (it follows at the next
// opening).
MyPageBase {
    id: page
    objectName: "hideSettingPage"
    title: "隐藏设置"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    HideSettingCtrl { id: ctrl }
    property var info: ({})

    function tapRow(row) {
        if (row.action === "route")
            MyRoute.toNamed(row.route)
        else if (row.action === "upload")
            MyPopup.showBottomSheet(uploadSheet, "上传日志", { enableDismissible: false })
        else if (row.action === "playInfo") {
            page.info = ctrl.playbackInfo()
            MyPopup.showBottomSheet(playInfoSheet, "当前音乐播放信息", {})
        }
    }

    Component { id: arrow; MySimpleBtn_pointRight {} }
    MySimpleListController {
        id: rows
        Component.onCompleted: update_list(ctrl.rows().map(row => MySettingListItemData.make({
            leaderSvgName: row.svg, title: row.title, emphasis: true, rightWidget: arrow, onTap: () => page.tapRow(row)
        })))
    }

    Component {
        id: playInfoSheet
        Flickable {
            contentHeight: infoColumn.height
            clip: true
            Column {
                id: infoColumn
                x: MyScreen.u(50)
                width: parent.width - MyScreen.u(100)
                MyTextMain { width: parent.width; text: "Song"; fontSize: 45; maxLines: 1; horizontalAlignment: Text.AlignHCenter }
                MyTextCross { width: parent.width; text: page.info.song || ""; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WrapAnywhere }
                MyTextMain { width: parent.width; text: "UseAudioSrc"; fontSize: 45; maxLines: 1; horizontalAlignment: Text.AlignHCenter }
                MyTextCross { width: parent.width; text: page.info.src || ""; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WrapAnywhere }
                MyTextMain { width: parent.width; text: page.info.state || ""; fontSize: 45; maxLines: 1; horizontalAlignment: Text.AlignHCenter }
            }
        }
    }

    Component {
        id: uploadSheet
        Item {
            id: content
            objectName: "uploadSheet"
            property var sheet: null
            MyLogUpload { id: upload; Component.onCompleted: start() }
            MyObs { id: busy; value: upload.uploading }
            Column {
                anchors.fill: parent
                MyTextCross {
                    width: parent.width
                    text: upload.uploading ? "正在上传日志..." : ""
                    fontSize: 42
                    maxLines: 1
                    horizontalAlignment: Text.AlignHCenter
                }
                Item {
                    width: parent.width
                    height: MyScreen.u(150)
                    MyProgressBase {
                        objectName: "uploadProgress"
                        x: MyScreen.u(100)
                        width: parent.width - MyScreen.u(200)
                        anchors.verticalCenter: parent.verticalCenter
                        MyProgressBar { length: upload.progress }
                    }
                }
                Item { width: 1; height: parent.height - MyScreen.u(350) - y }
                Item {
                    width: parent.width
                    height: MyScreen.u(200)
                    MyBtn {
                        objectName: "uploadDone"
                        anchors.centerIn: parent
                        text: " 已完成 "
                        isLoading: busy
                        tap: () => content.sheet.close()
                    }
                }
            }
        }
    }

    Column {
        anchors.fill: parent
        Item {
            width: parent.width
            height: MyScreen.u(120)
            MyTextCross {
                anchors.centerIn: parent
                width: parent.width
                text: "这里包含了实验性功能或是用于开发App使用的功能"
                maxLines: 1
                horizontalAlignment: Text.AlignHCenter
            }
            TapHandler { onLongPressed: ctrl.toggleServerManage() }
        }
        MySettingList {
            objectName: "hideSettingList"
            width: parent.width
            height: parent.height - MyScreen.u(120)
            controller: rows
            scrolls: true
            bounce: true
        }
    }
}
