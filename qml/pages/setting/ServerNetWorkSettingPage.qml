import QtQuick
import Tesselo.App
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/hideSetting/serverNetworkSetting" ("自定义服务器"): the service's base address and the
// three headers sent with it (ServerNetWorkSettingCtrl). The button beside the base address
// derives the headers from it; "检查服务器状态" asks that server whether it works; " 确定 " saves
// the four values and closes the page. The same column in both layouts.
MyPageBaseVH {
    id: page
    objectName: "serverNetworkSettingPage"
    title: "自定义服务器"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    ServerNetWorkSettingCtrl { id: ctrl }

    component FieldRow: Row {
        id: fieldRow
        property string label
        property MyTextHolder holder
        property var regex: null
        property Component trailing: null
        property string name
        width: parent ? parent.width : 0
        MyTextCross {
            id: labelText
            anchors.verticalCenter: parent.verticalCenter
            width: MyScreen.u(220)
            text: fieldRow.label
            maxLines: 1
            horizontalAlignment: Text.AlignLeft
        }
        MyInput {
            objectName: fieldRow.name
            anchors.verticalCenter: parent.verticalCenter
            width: fieldRow.width - labelText.width
            holder: fieldRow.holder
            regex: fieldRow.regex
            trailing: fieldRow.trailing
        }
    }

    Component {
        id: body
        Flickable {
            contentHeight: column.height
            boundsBehavior: Flickable.DragAndOvershootBounds
            clip: true
            Column {
                id: column
                x: MyScreen.u(20)
                width: parent.width - MyScreen.u(40)
                spacing: MyScreen.u(20)
                Item { width: 1; height: MyScreen.u(20) }
                MyTextMain {
                    width: parent.width
                    text: "自定义App服务器的域名/IP"
                    maxLines: 1
                    horizontalAlignment: Text.AlignHCenter
                }
                FieldRow {
                    label: "BaseUrl: "
                    name: "prefixInput"
                    holder: ctrl.prefix
                    regex: new RegExp(ctrl.addressRule)
                    trailing: Component {
                        MyBtn {
                            objectName: "deriveButton"
                            svgName: "download"
                            shadow: false
                            size: 90
                            tap: () => ctrl.derive()
                        }
                    }
                }
                FieldRow { label: "Referer: "; name: "refererInput"; holder: ctrl.referer }
                FieldRow { label: "Origin:  "; name: "originInput"; holder: ctrl.origin }
                FieldRow { label: "Host:    "; name: "hostInput"; holder: ctrl.host }
                Item { width: 1; height: MyScreen.u(30) }
                MyTextCross {
                    objectName: "testedAddress"
                    width: parent.width
                    text: ctrl.testedAddress
                    maxLines: 1
                    horizontalAlignment: Text.AlignHCenter
                }
                MyTextMain {
                    objectName: "serverStatus"
                    width: parent.width
                    text: ctrl.statusText
                    fontSize: 45
                    maxLines: 1
                    horizontalAlignment: Text.AlignHCenter
                }
                Item { width: 1; height: MyScreen.u(30) }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: MyScreen.u(80)
                    MyBtn {
                        objectName: "checkServer"
                        text: "检查服务器状态"
                        tap: () => ctrl.checkTask()
                    }
                    MyBtn {
                        objectName: "saveServer"
                        text: " 确定 "
                        selected: true
                        tap: () => { ctrl.save(); page.close() }
                    }
                }
                Item { width: 1; height: MyScreen.u(50) }
            }
        }
    }
    narrowBody: body
    wideBody: body
}
