import QtQuick
import QtQuick.Window
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/theme": how light and night themes alternate (the model block, with the switch times
// under the clock model), each side's theme, background pictures and custom colours, and three
// looks. Every control calls the theme or settings store through ThemeSettingCtrl; the blocks
// redraw from the stores. Narrow: one scrolling column; wide: the blocks beside the settings list.
MyPageBaseVH {
    id: page
    objectName: "themeSettingPage"
    title: "主题"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    ThemeSettingCtrl { id: ctrl }

    // The side whose switch time the open time sheet edits.
    property bool timeSheetLight: true

    function confirm(title, text) {
        return MyPopup.showGetAlert(title, { contentStr: text, onConfirm: dialog => dialog.close(true) })
    }

    function pickPicture(isLight, slot) {
        MyImagePicker.localImagePicker({
            depict: "• 支持动态图片gif、高清jpg、半透明png等。\n• 如果图片太大可能会导致卡顿。",
            enableBili: false,
            doUpload: false,
            savePath: ctrl.slotPath(isLight, slot),
            widthHeightRatio: page.Window.width / Math.max(1, page.Window.height)
        }).then(reference => {
            if (!reference)
                return   // cancelled, or the picker could not save it (it said so)
            MyPopup.showSnackBar("这可能需要重启App生效", "")
            ctrl.setPicture(isLight, slot, reference)
        })
    }
    function removePicture(isLight, slot) {
        page.confirm(isLight ? "是否移除自定义背景图" : "是否移除自定义背景图片", "")
            .then(ok => { if (ok) ctrl.setPicture(isLight, slot, "") })
    }
    function openTimeSheet(isLight) {
        page.timeSheetLight = isLight
        MyPopup.showBottomSheet(timeSheet, isLight ? "切换白昼模式时间" : "切换夜间模式时间", {})
    }

    // ---- the time sheet
    Component {
        id: timeSheet
        Item {
            id: content
            property var sheet: null
            readonly property bool light: page.timeSheetLight
            property int kept: light ? ThemeStore.lightTime : ThemeStore.nightTime
            Column {
                anchors.fill: parent
                Item {
                    width: parent.width
                    height: parent.height - MyScreen.u(200)
                    MyTimePicker {
                        anchors.centerIn: parent
                        withSeconds: false
                        seconds: content.kept * 60
                        onChanged: s => content.kept = ctrl.keptMinutes(s)
                    }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: MyScreen.u(200)
                    spacing: MyScreen.u(150)
                    MyBtn {
                        anchors.verticalCenter: parent.verticalCenter
                        text: " " + MyViewStr.texts.btn_dialog_defalutCancle + " "
                        tap: () => content.sheet.close()
                    }
                    MyBtn {
                        objectName: "timeConfirm"
                        anchors.verticalCenter: parent.verticalCenter
                        text: " " + MyViewStr.texts.btn_dialog_defaultConfirm + " "
                        tap: () => {
                            const minutes = content.kept
                            content.sheet.close()
                            if (content.light) ctrl.setLightTime(minutes)
                            else ctrl.setNightTime(minutes)
                        }
                    }
                }
            }
        }
    }

    // ---- the model block
    Component {
        id: modelBlock
        Column {
            readonly property int model: ThemeStore.useModel
            leftPadding: MyScreen.u(30)
            rightPadding: MyScreen.u(30)
            MyTextCross {
                width: parent.width - MyScreen.u(60)
                height: MyScreen.u(100)
                text: ctrl.useModelText(model)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            Item { width: 1; height: MyScreen.u(30) }
            Flickable {
                width: parent.width - MyScreen.u(60)
                height: MyScreen.u(200)
                contentWidth: modelButtons.width
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.DragAndOvershootBounds
                clip: true
                Row {
                    id: modelButtons
                    height: parent.height
                    padding: MyScreen.u(30)
                    spacing: MyScreen.u(30)
                    Repeater {
                        model: [["跟随系统", "theme", 2], ["跟随时间", "theme", 3], ["白昼模式", "sun", 0], ["夜间模式", "moon", 1]]
                        MyBtn {
                            required property var modelData
                            objectName: "useModel" + modelData[2]
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData[0]
                            svgName: modelData[1]
                            selected: ThemeStore.useModel === modelData[2]
                            tap: () => ctrl.setUseModel(modelData[2])
                        }
                    }
                }
            }
            Item { width: 1; height: MyScreen.u(30) }
            Repeater {
                model: ThemeStore.useModel === 3 ? [[true, "时切换白昼模式"], [false, "时切换夜间模式"]] : []
                Column {
                    required property var modelData
                    width: parent.width - MyScreen.u(60)
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        height: MyScreen.u(200)
                        spacing: MyScreen.u(30)
                        MyBtn {
                            objectName: modelData[0] ? "lightTime" : "nightTime"
                            anchors.verticalCenter: parent.verticalCenter
                            text: ctrl.timeText(modelData[0] ? ThemeStore.lightTime : ThemeStore.nightTime)
                            tap: () => page.openTimeSheet(modelData[0])
                        }
                        MyTextCross {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData[1]
                        }
                    }
                    Item { width: 1; height: MyScreen.u(30) }
                }
            }
        }
    }

    // ---- a side's block: its theme, its two pictures and its custom colours
    Component { id: arrow; MySimpleBtn_pointRight {} }
    Component {
        id: pictureState
        Row {
            id: holder
            readonly property var rowItem: parent ? parent.rowItem : null
            // Bumped on every update of the theme store, so the slot is read again.
            property int updates: 0
            Connections { target: ThemeStore; function onUpdated() { holder.updates++ } }
            spacing: MyScreen.u(30)
            MySimpleBtn_reflush {
                anchors.verticalCenter: parent.verticalCenter
                tap: () => page.removePicture(holder.rowItem.isLight, holder.rowItem.slot)
            }
            MyTextCross {
                anchors.verticalCenter: parent.verticalCenter
                width: MyScreen.u(200)
                maxLines: 1
                text: holder.rowItem ? (holder.updates, ctrl.slotText(holder.rowItem.isLight, holder.rowItem.slot)) : ""
            }
        }
    }
    function sideRows(isLight) {
        const picture = (title, slot) => {
            const row = MySettingListItemData.make({ title: title, emphasis: true, rightWidget: pictureState,
                                                     onTap: () => page.pickPicture(isLight, slot) })
            row.isLight = isLight
            row.slot = slot
            return row
        }
        return [picture("自定义背景图", "img"), picture("自定义播放页面背景图", "musicWarpImg"),
                MySettingListItemData.make({ title: "自定义主题", infoCross: "通过 JSON 自定义主题的各种细节样式", emphasis: true,
                                             rightWidget: arrow,
                                             onTap: () => MyRoute.toNamed("/setting/theme/editCustom", ctrl.editCustomArg(isLight)) })]
    }
    component SideBlock: MySettingTitleContentBlock {
        id: side
        property bool light: true
        property var controller: null
        titleSvgImg: light ? "sun" : "moon"
        Column {
            width: parent.width
            spacing: MyScreen.u(30)
            MySwitchText {
                objectName: side.light ? "lightThemes" : "nightThemes"
                width: parent.width
                values: side.light ? [0, 2, 4, 6] : [1, 3, 5, 7]
                texts: ["拟物", "扁平", "微光", "透镜"]
                value: side.light ? ThemeStore.lightIndex : ThemeStore.nightIndex
                change: v => side.changed(v)
            }
            MySettingList {
                controller: side.controller
                padding: ({ left: 0, top: 0, right: 0, bottom: 0 })
            }
        }
        signal changed(int theme)
    }
    Component {
        id: lightBlock
        SideBlock {
            objectName: "lightBlock"
            light: true
            title: "白昼主题选择"
            description: "• 选择当切换到白昼模式时使用的主题"
            controller: MySimpleListController { Component.onCompleted: update_list(page.sideRows(true)) }
            onChanged: theme => ctrl.setLightIndex(theme)
        }
    }
    Component {
        id: nightBlock
        SideBlock {
            objectName: "nightBlock"
            light: false
            title: "夜间主题选择"
            description: "• 选择当切换到夜间模式时使用的主题"
            controller: MySimpleListController { Component.onCompleted: update_list(page.sideRows(false)) }
            onChanged: theme => ctrl.setNightIndex(theme)
        }
    }

    // ---- the page's settings list
    Component {
        id: backgroundName
        Item {
            implicitWidth: label.implicitWidth
            implicitHeight: label.implicitHeight
            MyTextCross {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: (SettingStore.musicWarpBackgroundType, ctrl.backgroundName())
                maxLines: 1
            }
        }
    }
    function chooseBackground() {
        const options = ctrl.backgroundOptions()
        const find = v => options.find(o => o.value === v)
        MyPopup.showSimpleSelectData(options.map(o => o.value), 2, SettingStore.musicWarpBackgroundType, "播放页面背景样式",
                                     v => find(v) ? find(v).title : "", { toInfoCross: v => find(v) ? find(v).infoCross : "" })
            .then(v => { if (v !== null && v !== undefined) ctrl.setBackgroundType(v) })
    }
    MySimpleListController {
        id: settingRows
        Component.onCompleted: update_list([
            MySettingListItemData.buildSwitchBoolGetBuilder(ThemeStore, s => s.enableListLeadSvgColorFun, "多彩图标",
                                                            s => ctrl.toggleListLeadSvgColor(), { leaderSvgName: "palette" }),
            MySettingListItemData.buildSwitchBoolGetBuilder(ThemeStore, s => s.enableNightImageForegroundColor, "夜间模式时降低图片亮度",
                                                            s => ctrl.toggleNightImageForeground(), { infoCross: "降低大部分图片的亮度，更护眼" }),
            MySettingListItemData.make({ title: "播放页面背景样式", emphasis: true, rightWidget: backgroundName,
                                         onTap: () => page.chooseBackground() })
        ])
    }
    Component {
        id: settingList
        MySettingList { objectName: "themeSettingList"; controller: settingRows }
    }
    Component { id: gap; Item { height: MyScreen.u(30) } }

    Component {
        id: scrollColumn
        Flickable {
            property var blocks: []
            contentHeight: column.height
            boundsBehavior: Flickable.DragAndOvershootBounds
            flickableDirection: Flickable.VerticalFlick
            clip: true
            Column {
                id: column
                width: parent.width
                Repeater {
                    model: blocks
                    Loader { required property var modelData; width: column.width; sourceComponent: modelData }
                }
            }
        }
    }

    narrowBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [gap, modelBlock, lightBlock, nightBlock, settingList] }
    wideBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [gap, modelBlock, lightBlock, nightBlock] }
    wideSecondaryBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [settingList] }
}
