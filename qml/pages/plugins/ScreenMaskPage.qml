import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// "/plugins/screenMask" ("屏幕遮罩"): the screen mask's record (PluginsStore): the switch, the colour
// (a picker sheet, and a reset to black) and the opacity track, which the store keeps within
// 0 … 0.7. Every change is applied, drawn over the window (Main.qml) and stored at once.
MyPageBase {
    id: page
    objectName: "screenMaskPage"
    title: "屏幕遮罩"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    readonly property bool hasConfig: PluginsStore.hasScreenMaskConfig
    readonly property bool isBlack: !hasConfig || Qt.colorEqual(PluginsStore.screenMaskColor, "#ff000000")

    function pickColor() {
        MyPopup.showSelectColor(page.hasConfig ? PluginsStore.screenMaskColor : "#ff000000",
                                c => PluginsStore.setScreenMaskColor(c), [], "选择颜色")
    }
    function askReset() {
        MyPopup.showGetAlert("是否恢复默认颜色", {
            onConfirmAsync: dialog => {
                dialog.close(true)
                return PluginsStore.setScreenMaskColor("#ff000000")
            }
        })
    }

    Component {
        id: colorRight
        Row {
            spacing: MyScreen.u(30)
            MyBtn {
                objectName: "maskColorReset"
                anchors.verticalCenter: parent.verticalCenter
                svgName: "reset"
                shadow: false
                size: 90
                tap: () => page.askReset()
            }
            Item {
                width: MyScreen.u(200)
                height: MyScreen.u(90)
                MyTextCross {
                    objectName: "maskColorDefault"
                    anchors.centerIn: parent
                    visible: page.isBlack
                    text: "默认"
                }
                MySvg {
                    objectName: "maskColorSample"
                    anchors.centerIn: parent
                    visible: !page.isBlack
                    name: "textSize"
                    size: 64
                    color: PluginsStore.screenMaskColor
                }
            }
        }
    }
    MySimpleListController {
        id: rows
        Component.onCompleted: update_list([
            MySettingListItemData.buildSwitchBoolGetBuilder(PluginsStore, s => s.screenMaskEnable, "显示屏幕遮罩",
                                                            s => s.toggleScreenMask(),
                                                            { leaderSvgImg: "screen", infoCross: "开启悬浮歌词后才能显示屏幕遮罩" }),
            MySettingListItemData.make({ title: "颜色", emphasis: true, rightWidget: colorRight, onTap: () => page.pickColor() })
        ])
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.height
        boundsBehavior: Flickable.DragAndOvershootBounds
        flickableDirection: Flickable.VerticalFlick
        Column {
            id: column
            width: parent.width
            MySettingList {
                objectName: "screenMaskList"
                width: parent.width
                controller: rows
            }
            MySettingTitleContentBlock {
                objectName: "maskOpacityBlock"
                title: "透明度"
                description: "有最大限制，防止屏幕全黑导致完全看不见"
                Item {
                    width: parent ? parent.width : 0
                    height: MyScreen.u(200)
                    MyProgressBase {
                        objectName: "maskOpacityTrack"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        tap: (fx) => PluginsStore.setScreenMaskOpacity(fx)
                        MyProgressBar {
                            objectName: "maskOpacityBar"
                            length: page.hasConfig ? PluginsStore.screenMaskShownOpacity : 0
                        }
                    }
                }
            }
        }
    }
}
