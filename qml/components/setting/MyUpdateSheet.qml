import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The update sheet's content (SettingStore.showUpdate): the new version with its "重要" tag, the
// tip of a required update, the change log, and the buttons — "更新" (the client download page)
// and, unless the update is required, "忽略本次" and "稍后再说". Narrow: one column, the change log
// taking the free height; wide: the version, tip and buttons on the left, the change log right.
Item {
    id: root
    property var sheet: null
    property string versionStr
    property var version: -1
    property bool important: false
    property bool necessary: false
    property string logText

    Component {
        id: versionLine
        Item {
            implicitHeight: MyScreen.u(120)
            Row {
                anchors.centerIn: parent
                spacing: MyScreen.u(20)
                MyTextMain { text: "    " + root.versionStr + "    "; maxLines: 1; anchors.verticalCenter: parent.verticalCenter }
                MyTag { visible: root.important; text: MyViewStr.texts.tag_update_important; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }
    Component {
        id: tipLine
        Item {
            implicitHeight: MyScreen.u(80)
            MyTextCross {
                anchors.centerIn: parent
                width: parent.width
                text: root.necessary ? MyViewStr.texts.tip_update_necessary : ""
                maxLines: 1
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
    Component {
        id: changeLog
        MyMarkdown { markdown: root.logText }
    }
    Component {
        id: buttons
        Column {
            spacing: MyScreen.u(30)
            MyBtn {
                objectName: "updateNow"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "    " + MyViewStr.texts.btn_updatePopup_update + "    "
                selected: true
                tap: () => MyRoute.toNamed("/serverManage/app/download")
            }
            Row {
                visible: !root.necessary
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: MyScreen.u(60)
                MyBtn {
                    objectName: "ignoreVersion"
                    text: MyViewStr.texts.btn_updatePopup_ignore
                    shadow: false
                    tap: () => { SettingStore.setIgnoreVersion(root.version); root.sheet.close() }
                }
                MyBtn {
                    objectName: "updateLater"
                    text: MyViewStr.texts.btn_updatePopup_after
                    shadow: false
                    tap: () => root.sheet.close()
                }
            }
        }
    }

    MyAdaptiveVHLayout {
        anchors.fill: parent
        narrowBody: Column {
            Loader { id: v; width: parent.width; sourceComponent: versionLine }
            Loader { id: t; width: parent.width; sourceComponent: tipLine }
            Loader { width: parent.width; height: parent.height - v.height - t.height - b.height; sourceComponent: changeLog }
            Loader { id: b; width: parent.width; sourceComponent: buttons }
        }
        wideBody: Item {
            Column {
                anchors.centerIn: parent
                width: parent.width
                spacing: MyScreen.u(60)
                Loader { width: parent.width; sourceComponent: versionLine }
                Loader { width: parent.width; sourceComponent: tipLine }
                Loader { width: parent.width; sourceComponent: buttons }
            }
        }
        wideSecondaryBody: changeLog
    }
}
