import QtQuick
import Tesselo.App
import Tesselo.View
import Tesselo.Components
import Tesselo.Server

// "/serverManage/app/version": the version publishing form (ServerAppVersionCtrl) — the name,
// version code and text, description, the download links of each build, the change log, the
// "是否重要" and "是否必要" switches, and " 添加 ", busy while the records are posted.
MyPageBase {
    id: page
    objectName: "serverAppVersionPage"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false
    bodyPadding: ({ left: 50, top: 0, right: 50, bottom: 0 })

    ServerAppVersionCtrl { id: ctrl }

    component SwitchRow: Item {
        id: switchRow
        property string label
        property bool value
        signal toggled(bool on)
        width: parent ? parent.width : 0
        height: MyScreen.u(150)
        MyTextMain {
            anchors.verticalCenter: parent.verticalCenter
            text: switchRow.label
            maxLines: 1
        }
        MySwitchBool {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            value: switchRow.value
            change: v => switchRow.toggled(v)
        }
    }

    Flickable {
        objectName: "versionForm"
        anchors.fill: parent
        contentHeight: form.height
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        Column {
            id: form
            width: parent.width
            spacing: MyScreen.u(20)
            Item { width: 1; height: MyScreen.u(20) }
            Repeater {
                model: ctrl.fields
                MyInput {
                    required property var modelData
                    required property int index
                    objectName: "versionField" + index
                    width: form.width
                    holder: modelData.holder
                    labelText: modelData.label
                    // The change log: a field of about 500 units.
                    lines: modelData.multiline ? 8 : 1
                }
            }
            SwitchRow {
                objectName: "importantRow"
                label: "是否重要"
                value: ctrl.important
                onToggled: on => ctrl.important = on
            }
            SwitchRow {
                objectName: "necessaryRow"
                label: "是否必要"
                value: ctrl.necessary
                onToggled: on => ctrl.necessary = on
            }
            Item {
                width: form.width
                height: MyScreen.u(200)
                MyBtn {
                    objectName: "addVersion"
                    anchors.centerIn: parent
                    text: " 添加 "
                    asyncTap: () => ctrl.doAddVersionTask()
                }
            }
        }
    }
}
