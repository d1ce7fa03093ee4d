import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Plugins

// The plugin manager's list (PluginsManagerCtrl decides): one row per plugin record — its icon by
// tag (1 the tinted "bili", coloured by position when the theme colours list icons; 2 and 3 the
// picture "cloud"; 4 the picture "screen"), its name with the version tag and below it its info;
// at the right end the help button (when it has a description) and the row's action button.
// Without check boxes or dragging.
MyListWidget {
    id: list
    objectName: "pluginList"

    property PluginsManagerCtrl ctrl: null

    store: ctrl ? ctrl.store : null
    enableCheck: false
    enableDrop: false
    // A plugin's info wraps over several lines: each row takes its own height.
    isFixedSize: false
    onEditOpen: ({ state: MyListCtrlBtnState.Hide })

    itemLeading: Component {
        Item {
            property var item
            property int index
            readonly property int tag: item ? item.tag : -1
            readonly property bool _colored: MyKitTheme.listIconColored
            width: tag >= 1 && tag <= 4 ? MyScreen.u(tag === 1 ? 70 : 80) + MyScreen.u(30) : 0
            height: MyScreen.u(100)
            MySvg {
                objectName: "pluginIcon"
                visible: parent.tag === 1
                anchors.verticalCenter: parent.verticalCenter
                x: MyScreen.u(20)
                name: "bili"
                size: 70
                color: parent._colored ? MyKit.listIconColor(parent.index)
                                       : MyKitTheme.colorOr("btnSimpleContentColor", MyKitTheme.theme.btnSimpleContentColor)
            }
            MySvgImage {
                visible: parent.tag >= 2 && parent.tag <= 4
                anchors.verticalCenter: parent.verticalCenter
                x: MyScreen.u(20)
                name: parent.tag === 4 ? "screen" : "cloud"
                size: 80
            }
        }
    }

    itemInfo: Component {
        Column {
            property var item
            x: MyScreen.u(10)
            spacing: MyScreen.u(20)
            Row {
                spacing: MyScreen.u(10)
                MyTextMain {
                    objectName: "pluginName"
                    width: Math.min(implicitWidth, list.width * 0.4)
                    text: item ? item.name : ""
                    maxLines: 1
                    elide: Text.ElideRight
                }
                MyTag {
                    objectName: "pluginVersion"
                    anchors.verticalCenter: parent.verticalCenter
                    text: item ? item.versionText : ""
                }
            }
            MyTextCross {
                objectName: "pluginInfo"
                width: list.width * 0.5
                text: item ? item.info.trim() : ""
                wrapMode: Text.Wrap
            }
        }
    }

    itemActions: Component {
        Row {
            id: actions
            property var item
            property int index
            spacing: MyScreen.u(30)
            // Read again whenever the installed plugins change.
            readonly property string buttonText: list.ctrl && list.ctrl.revision >= 0 ? list.ctrl.buttonTextAt(index) : ""
            MySimpleBtn_help {
                anchors.verticalCenter: parent.verticalCenter
                visible: !!actions.item && actions.item.depict !== ""
                title: actions.item ? actions.item.name : ""
                markdown: actions.item ? actions.item.depict : ""
            }
            MyBtn {
                objectName: "pluginAction" + actions.index
                anchors.verticalCenter: parent.verticalCenter
                visible: actions.buttonText !== ""
                text: actions.buttonText
                size: 90
                selected: actions.buttonText !== " 移除 "
                asyncTap: () => list.ctrl.tapAction(actions.index)
            }
        }
    }
}
