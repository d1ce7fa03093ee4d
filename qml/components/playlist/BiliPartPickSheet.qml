import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "选择bili歌曲" of the song form: the parts of the video (BiliItemList,
// the selected part marked; it loads when the sheet shows), the row "导入选择的歌曲信息" with its
// switch, and " 取消 " / " 确定 ". The rules are BiliPartPickCtrl's.
//
// Properties: pick (the BiliPartPickCtrl), sheet (set by the sheet frame).
Item {
    id: root
    objectName: "biliPartPickSheet"
    property var sheet: null
    property var pick: null

    Component.onCompleted: {
        importCtrl.update_list(rows())
        if (pick)
            pick.start()
    }

    Column {
        anchors.fill: parent
        BiliItemList {
            objectName: "biliPartPickList"
            width: parent.width
            height: parent.height - importRow.height - buttons.height
            ctrl: root.pick ? root.pick.ctrl : null
        }
        MySettingList {
            id: importRow
            width: parent.width
            controller: importCtrl
        }
        Row {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScreen.u(80)
            topPadding: MyScreen.u(20)
            bottomPadding: MyScreen.u(40)
            MyBtn {
                objectName: "biliPartPickCancel"
                text: " 取消 "
                tap: () => { root.pick.cancel(); if (root.sheet) root.sheet.close() }
            }
            MyBtn {
                objectName: "biliPartPickConfirm"
                text: " 确定 "
                selected: true
                tap: () => { root.pick.confirm(); if (root.sheet) root.sheet.close(true) }
            }
        }
    }
    Component {
        id: importSwitch
        MySwitchBool {
            objectName: "biliPartPickImport"
            value: root.pick ? root.pick.importInfo : true
            change: v => root.pick.importInfo = v
        }
    }
    MySimpleListController { id: importCtrl }
    function rows() {
        return [MySettingListItemData.make({
            title: "导入选择的歌曲信息", emphasis: true, rightWidget: importSwitch,
            onTap: () => root.pick.importInfo = !root.pick.importInfo
        })]
    }
    Connections {
        target: root.pick
        function onChanged() { importCtrl.update_list(root.rows()) }
    }
}
