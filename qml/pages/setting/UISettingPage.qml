import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/ui": the interface and behaviour settings. Every control calls the owning store's
// setter through UISettingCtrl; the page keeps nothing and redraws from the stores. Narrow: one
// scrolling column (animation block, cover-click block, settings list); wide: the two blocks
// beside the list.
MyPageBaseVH {
    id: page
    objectName: "uiSettingPage"
    title: "界面设置"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    UISettingCtrl { id: ctrl }

    Component { id: arrow; MySimpleBtn_pointRight {} }
    // The right end of a choice row: the current value's text, read again on every update of the
    // stores it may come from.
    Component {
        id: valueText
        Item {
            id: holder
            readonly property var rowItem: parent ? parent.rowItem : null
            property int updates: 0
            implicitWidth: Math.min(label.implicitWidth, MyScreen.u(380))
            implicitHeight: label.implicitHeight
            Connections { target: SettingStore; function onUpdated() { holder.updates++ } }
            Connections { target: GlobalStore; function onUpdated() { holder.updates++ } }
            Connections { target: PlaylistStore; function onUpdated() { holder.updates++ } }
            MyTextCross {
                id: label
                objectName: "rowValue"
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                text: holder.rowItem ? (holder.updates, ctrl.valueText(holder.rowItem.field)) : ""
                maxLines: 1
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    function switchRow(field, title, infoCross, svg) {
        return MySettingListItemData.buildSwitchBoolGetBuilder(SettingStore, s => ctrl.isOn(field), title,
                                                               s => ctrl.toggle(field),
                                                               { infoCross: infoCross, leaderSvgName: svg || "" })
    }
    function valueRow(field, title, infoCross, open) {
        const row = MySettingListItemData.make({ title: title, infoCross: infoCross, emphasis: true,
                                                 rightWidget: valueText, onTap: open })
        row.field = field
        return row
    }

    // Single choice of items (sheets A and E).
    function chooseItem(field, title, depict) {
        MyPopup.showSimpleSelect(ctrl.options(field), ctrl.current(field), title, { depict: depict })
            .then(item => { if (item) ctrl.choose(field, item.value) })
    }
    // Single choice of values (sheets B, C, D, F, G).
    function chooseValue(field, def, title, depict) {
        const options = ctrl.options(field)
        const named = v => { const o = options.find(x => x.value === v); return o ? o.title : "" }
        const info = v => { const o = options.find(x => x.value === v); return o ? o.infoCross : "" }
        MyPopup.showSimpleSelectData(options.map(o => o.value), def, ctrl.current(field), title, named,
                                     { depict: depict, toInfoCross: info })
            .then(v => { if (v !== null && v !== undefined) ctrl.choose(field, v) })
    }
    function showShortcuts() {
        const lines = [["--- 主页 快捷键 ---", ""], ["进入播放页面", "Ctrl + Enter"], ["--- 播放页面 快捷键 ---", ""],
                       ["退出播放页面", "Esc"], ["播放 / 暂停", "空格"], ["上一曲", "方向键上 ^"], ["下一曲", "方向键下 v"],
                       ["播放进度快进", "方向键右 >"], ["播放进度回退", "方向键左 <"], ["向左滑动切换页面", "ctrl + 方向键左 <"],
                       ["向右滑动切换页面", "ctrl + 方向键右 >"], ["进入 / 退出 沉浸模式", "F11"], ["进入全屏视频MV", "回车键 Enter"]]
        MyPopup.showSelect("键盘快捷键", { data: lines.map(l => MySettingListItemData.make({ title: l[0], infoCross: l[1], emphasis: true })) })
    }

    MySimpleListController {
        id: rows
        Component.onCompleted: update_list([
            page.switchRow("isImmersionModel", "沉浸模式", "全屏显示，在播放页面中不操作一段时间后隐藏部分按钮", "star2_l"),
            page.valueRow("immersionModelType", "沉浸模式样式", "沉浸模式时播放页面隐藏按钮的程度",
                          () => page.chooseItem("immersionModelType", "沉浸模式样式",
                                                "开启沉浸模式后，在播放页面时，不操作一段时间后将会自动隐藏一些按钮，这里可以选择隐藏的程度。")),
            page.switchRow("showSquareIcon", "方形歌曲图", "在播放页面显示方形歌曲图，且将禁用旋转和波浪"),
            page.switchRow("enable_icon_rotate", "歌曲图旋转", "播放时歌曲图是否旋转"),
            page.switchRow("enable_icon_wave", "歌曲图波浪", "播放时歌曲图周围出现波浪"),
            page.switchRow("isShowIconInSongs", "在歌曲列表中显示歌曲图",
                           "• 关闭可提高列表的顺畅度；\n• 若关闭显示歌曲图并启用网格布局，则将会使用默认图片代替显示。"),
            page.switchRow("isShowListMask", "列表边界渐变", "关闭可提高列表的流畅度"),
            page.switchRow("offlineInitApp", "离线启动App",
                           "• 开启后启动App时不会自动进行网络连接同步歌单、歌词等数据。\n• 如果您的设备没有网络连接，可开启减少启动App时网络连接失败的错误提示。"),
            page.valueRow("listLayoutType", "列表网格布局", "是否在部分列表中使用网格布局替换列表布局",
                          () => page.chooseValue("listLayoutType", 1, "列表网格布局", "重启App生效")),
            page.valueRow("startPageName", "App启动位置", "启动app时将自动进入的位置",
                          () => page.chooseValue("startPageName", "/home/music", "App启动位置", "")),
            page.valueRow("exitAppBtnClickEventType", "顶栏退出按钮点击效果", "点击顶栏的退出按钮时，应当退出、后台播放或是询问",
                          () => page.chooseValue("exitAppBtnClickEventType", 0, "顶栏退出按钮点击效果", "")),
            page.valueRow("musicWarpType", "播放页面功能", "", () => page.chooseItem("musicWarpType", "播放页面功能", "")),
            page.valueRow("musicWarpMiniLyricShowType", "显示迷你歌词", "是否显示播放页面的迷你歌词",
                          () => page.chooseValue("musicWarpMiniLyricShowType", 0, "显示迷你歌词",
                                                 "如果开启显示，竖屏时在播放页面的歌曲图下方会显示迷你歌词；横屏时在播放页面中除了歌词页面，其他页面会在歌曲图下方显示迷你歌词")),
            page.valueRow("songlistScrollType", "歌曲列表位置记录", "",
                          () => page.chooseValue("songlistScrollType", 0, "歌曲列表位置记录",
                                                 "选择歌曲列表记录位置的类型，当再一次进入时将按照选择的类型自动滚动到目标位置。")),
            MySettingListItemData.make({ title: "屏幕缩放与边距调整", infoCross: "这里面好像都是一些危险的操作哦", emphasis: true,
                                         rightWidget: arrow, onTap: () => MyRoute.toNamed("/setting/ui/windowPadding") }),
            MySettingListItemData.make({ title: "键盘快捷键", emphasis: true, rightWidget: arrow, onTap: () => page.showShortcuts() })
        ])
    }

    Component {
        id: animationBlock
        MySettingTitleContentBlock {
            id: block
            objectName: "animationBlock"
            readonly property int level: SettingStore.useAnimatedLevel
            title: "动画效果"
            description: ctrl.animatedDescription(level)
            Flickable {
                width: parent.width
                height: MyScreen.u(200)
                contentWidth: buttons.width
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.DragAndOvershootBounds
                clip: true
                Row {
                    id: buttons
                    height: parent.height
                    leftPadding: MyScreen.u(30)
                    spacing: MyScreen.u(60)
                    Repeater {
                        model: [[" 高 ", 40], [" 中 ", 30], [" 低 ", 20], [" 禁用 ", 10]]
                        MyBtn {
                            required property var modelData
                            objectName: "level" + modelData[1]
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData[0]
                            choice: true
                            selected: block.level === modelData[1]
                            tap: () => ctrl.setAnimatedLevel(modelData[1])
                        }
                    }
                }
            }
        }
    }

    Component {
        id: coverClickBlock
        MySettingTitleContentBlock {
            objectName: "coverClickBlock"
            title: "歌曲图点击效果"
            description: ctrl.audioClickDescription(SettingStore.audioClickEvent)
            MySwitchText {
                width: parent.width
                values: [1, 2]
                texts: ["进入播放页面", "播放/暂停"]
                value: SettingStore.audioClickEvent
                change: v => ctrl.setAudioClickEvent(v)
            }
        }
    }

    Component {
        id: settingList
        MySettingList { objectName: "uiSettingList"; controller: rows }
    }

    // A column that always scrolls, with a bounce at its ends, of the given blocks.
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

    narrowBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [animationBlock, coverClickBlock, settingList] }
    wideBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [animationBlock, coverClickBlock] }
    wideSecondaryBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [settingList] }
}
