import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/lyric": the kind of floating lyric and its style pages, the scrolling lyric's style,
// automatic matching and the global offset. The floating lyric does not show on this platform:
// its switch stays off and answers with an alert, its style rows with a toast (LyricSettingCtrl).
// Narrow: one scrolling column (kind block, settings list, offset block); wide: the kind block
// and the list, beside the offset block.
MyPageBaseVH {
    id: page
    objectName: "lyricSettingPage"
    title: "歌词"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    LyricSettingCtrl { id: ctrl }
    Component { id: arrow; MySimpleBtn_pointRight {} }

    // The floating lyric's switch: off, with its busy state; a tap shows the alert.
    Component {
        id: overlaySwitch
        Item {
            implicitWidth: sw.width
            implicitHeight: sw.height
            MySwitchBool {
                id: sw
                objectName: "overlaySwitch"
                anchors.centerIn: parent
                value: ctrl.isShowOverlay
                isLoading: ctrl.overlayLoading
                tap: current => ctrl.tapOverlaySwitch()
            }
        }
    }

    MySimpleListController {
        id: rows
        Component.onCompleted: update_list([
            MySettingListItemData.make({ leaderSvgName: "lyric", title: "悬浮歌词", emphasis: true,
                                         rightWidget: overlaySwitch, onTap: () => ctrl.tapOverlaySwitch() }),
            MySettingListItemData.make({ leaderSvgName: "colorful_d", title: "歌词弹幕样式", emphasis: true, rightWidget: arrow,
                                         onTap: () => ctrl.onLyricBarrageStyleTapDo(0, "请先开启歌词弹幕") }),
            MySettingListItemData.make({ leaderSvgName: "colorful_d", title: "桌面歌词样式", emphasis: true, rightWidget: arrow,
                                         onTap: () => ctrl.onLyricBarrageStyleTapDo(2, "请先开启桌面歌词") }),
            MySettingListItemData.make({ leaderSvgName: "colorful_d", title: "滚动歌词样式", emphasis: true, rightWidget: arrow,
                                         onTap: () => ctrl.openScrollStyle() }),
            MySettingListItemData.buildSwitchBoolGetBuilder(LyricStore, s => s.enableAutoGetLyric, "自动匹配歌词",
                                                            s => s.toggleEnableAutoGetLyric(),
                                                            { infoCross: "• 当前播放的歌曲没有绑定歌词时，自动根据歌曲名和艺术家匹配歌词；\n• 上传本地歌词可提高匹配正确的概率。" })
        ])
    }

    Component {
        id: kindBlock
        MySettingTitleContentBlock {
            objectName: "overlayKindBlock"
            title: "悬浮歌词类型"
            description: ctrl.overlayTypeText
            Flickable {
                width: parent.width
                height: MyScreen.u(180)
                contentWidth: kinds.width
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.DragAndOvershootBounds
                clip: true
                Row {
                    id: kinds
                    height: parent.height
                    leftPadding: MyScreen.u(30)
                    spacing: MyScreen.u(30)
                    Repeater {
                        model: [["歌词弹幕", 0], ["桌面歌词", 2]]
                        MyBtn {
                            required property var modelData
                            objectName: "overlayKind" + modelData[1]
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData[0]
                            choice: true
                            selected: ctrl.overlayType === modelData[1]
                            tap: () => ctrl.setOverlayType(modelData[1])
                        }
                    }
                }
            }
        }
    }

    Component {
        id: settingList
        MySettingList { objectName: "lyricSettingList"; controller: rows }
    }

    Component {
        id: offsetBlock
        MySettingTitleContentBlock {
            objectName: "offsetBlock"
            title: "歌词偏移时间"
            description: "歌词整体的偏移时间，对滚动歌词、悬浮歌词都有影响"
            LyricSetOffsetTime {
                width: parent.width
                value: LyricStore.offSetTime
                change: v => LyricStore.setOffSetTime(v === null ? 0 : v)
            }
        }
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

    narrowBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [kindBlock, settingList, offsetBlock] }
    wideBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [kindBlock, settingList] }
    wideSecondaryBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [offsetBlock] }
}
