import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Tabs

// The drawer the tab frame reveals: the account header, the list of program-wide actions
// (sleep timer, immersion mode, help, about, quit) and the settings and night-mode buttons.
// The quit dialog's content follows the cache settings as they are when it opens
// (MainDrawerState).
Item {
    id: drawer
    readonly property var theme: ThemeStore.mytheme
    // The night state as the drawer was built; the theme switch rebuilds the interface.
    readonly property bool builtNight: ThemeStore.isNight

    // The quit dialog's cache switch: a new one for each showing.
    property MyObs quitClean: null
    Component { id: obsMaker; MyObs { value: true } }
    Component {
        id: quitCleanContent
        Row {
            objectName: "quitCleanRow"
            width: MyScreen.u(700)
            height: MyScreen.u(200)
            leftPadding: MyScreen.u(50)
            spacing: MyScreen.u(30)
            MyTextMain {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - cleanSwitch.width - MyScreen.u(130)
                text: "清理缓存"
                maxLines: 1
                elide: Text.ElideRight
            }
            MySwitchBool {
                id: cleanSwitch
                objectName: "quitCleanSwitch"
                anchors.verticalCenter: parent.verticalCenter
                value: drawer.quitClean ? drawer.quitClean.value === true : true
                change: v => drawer.quitClean.value = v
            }
        }
    }
    Component {
        id: quitAutoContent
        Item {
            width: MyScreen.u(700)
            height: MyScreen.u(150)
            MyTextCross {
                objectName: "quitAutoText"
                anchors.centerIn: parent
                text: "自动清理缓存"
            }
        }
    }
    function askQuit() {
        const kind = MainDrawerState.quitContentNow()
        drawer.quitClean = obsMaker.createObject(drawer)
        const clean = drawer.quitClean
        return MyPopup.showGetAlert("是否退出应用?", {
            content: kind === 1 ? quitCleanContent
                     : kind === 2 ? quitAutoContent : undefined,
            onConfirmAsync: dlg => MainDrawerState.confirmQuitNow(clean.value === true)
        })
    }

    MySimpleListController {
        id: rows
        Component.onCompleted: {
            const arrow = pointRight
            update_list([
                MySettingListItemData.make({ leaderSvgImg: "time", title: "定时停止播放", emphasis: true, rightWidget: arrow,
                                             onTap: () => MyClocking.open() }),
                MySettingListItemData.buildSwitchBoolGetBuilder(SettingStore, s => s.immersionModel, "沉浸模式",
                                                                s => s.toggleImmersionModel(), { leaderSvgImg: "star2" }),
                MySettingListItemData.make({ leaderSvgImg: "help", title: "使用帮助", emphasis: true, rightWidget: arrow,
                                             onTap: () => MyRoute.toNamed("/hello") }),
                MySettingListItemData.make({ leaderSvgImg: "info", title: "关于", emphasis: true, rightWidget: arrow,
                                             onTap: () => MyRoute.toNamed("/setting/about") }),
                MySettingListItemData.make({ leaderSvgImg: "exit", title: "退出应用", emphasis: true, rightWidget: arrow,
                                             onTap: () => drawer.askQuit() })
            ])
        }
    }
    Component { id: pointRight; MySimpleBtn_pointRight {} }

    Column {
        anchors.fill: parent
        TabsUserCard {
            id: header
            objectName: "drawerHeader"
            width: parent.width
        }
        MySettingList {
            objectName: "drawerList"
            width: parent.width
            height: parent.height - header.height - buttons.height
            controller: rows
            scrolls: true
            bounce: true
        }
        Row {
            id: buttons
            width: parent.width
            height: MyScreen.u(180)
            readonly property real gap: (width - settingBtn.width - nightBtn.width) / 3
            leftPadding: gap
            spacing: gap
            MyBtn {
                id: settingBtn
                objectName: "settingButton"
                anchors.verticalCenter: parent.verticalCenter
                svgImg: "setting"
                tap: () => MyRoute.toNamed("/setting")
            }
            MyBtn {
                id: nightBtn
                objectName: "nightButton"
                anchors.verticalCenter: parent.verticalCenter
                svgImg: "theme"
                text: "夜间模式"
                selected: drawer.builtNight
                tap: () => ThemeStore.toggleNight()
            }
        }
    }
}
