import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The now-playing lyric tab (tab 1): the lyric area and, under it, a 128-unit row with the lyric
// menu "更多" and the button that brings the view back to the current line. The row folds away
// while the page's controls are hidden in immersion mode. What the menu does is LyricWarpState's.
//
// The lyric area shows "暂无歌词" without a current lyric, "空空如也~" for a lyric without lines,
// else the scrolling lyric (LyricList); in a portrait layout it keeps a twentieth of the view's
// height free above and below.
//
// The page sizes it by anchors or width/height and passes: tabIndex (int, this tab's index, 1),
// isColumn (bool, true while the page's layout is portrait: view width ÷ view height below 1.0)
// and controlsHidden (bool, the page's controls are hidden; MusicWarpState.isHiddenMax unless given).
Item {
    id: tab
    objectName: "LyricWarp"
    property int tabIndex: 1
    property bool isColumn: false
    property bool controlsHidden: MusicWarpState.isHiddenMax
    readonly property bool showButtons: !(controlsHidden && SettingStore.immersionModel)
    // The lyric store; none when the page is shown on its own.
    readonly property var lyric: typeof LyricStore !== "undefined" && LyricStore ? LyricStore : null
    readonly property bool hasLyric: lyric ? lyric.hasLyric : false
    readonly property int lineCount: lyric ? lyric.lineCount : 0
    readonly property real offset: lyric ? lyric.offSetTime : 0
    readonly property string lrcidText: lyric && lyric.hasLyric && lyric.lrcid > 0 ? String(lyric.lrcid) : ""

    function u(n) { return MyScreen.u(n) }

    Column {
        anchors.fill: parent

        Item {
            objectName: "lyricArea"
            width: parent.width
            height: parent.height - buttonRow.height
            LyricList {
                anchors.fill: parent
                anchors.topMargin: tab.isColumn ? ThemeStore.viewHeight / 20 : 0
                anchors.bottomMargin: anchors.topMargin
                visible: tab.lineCount > 0
            }
            MyTextMain {
                objectName: "lyricTip"
                anchors.centerIn: parent
                width: parent.width
                visible: tab.lineCount === 0
                text: tab.hasLyric ? MyViewStr.texts.tip_songs_empty : MyViewStr.texts.tip_noLyric
                maxLines: 1
                horizontalAlignment: Text.AlignHCenter
            }
        }

        Item {
            id: buttonRow
            objectName: "lyricButtonRow"
            width: parent.width
            height: tab.showButtons ? tab.u(128) : 0
            clip: true
            visible: height > 0
            Behavior on height {
                enabled: MyKitTheme.animate(30)
                NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
            }
            Row {
                anchors.fill: parent
                readonly property real gap: (width - menuBtn.width - focusBtn.width) / 4
                leftPadding: gap
                spacing: 2 * gap
                MyBtn {
                    id: menuBtn
                    objectName: "lyricMenu"
                    anchors.verticalCenter: parent.verticalCenter
                    svgName: "menu"
                    shadow: false
                    tap: () => tab.openMenu()
                }
                MyBtn {
                    id: focusBtn
                    objectName: "lyricFocus"
                    anchors.verticalCenter: parent.verticalCenter
                    svgImg: "focus"
                    shadow: false
                    tap: () => { if (tab.lyric) tab.lyric.scrollToCurrent() }
                }
            }
        }
    }

    // ---- the menu "更多" --------------------------------------------------------------------

    function openMenu() {
        return MyPopup.showSelect("更多", { data: [
            MySettingListItemData.make({ leaderSvgName: "reload", title: "刷新歌词", infoCross: "重新获取当前使用的歌词内容",
                                         emphasis: true, rightWidget: lrcidRight, onTap: () => LyricWarpState.reload() }),
            MySettingListItemData.make({ leaderSvgName: "searchPage", title: "选择临时歌词",
                                         infoCross: "选择一个临时使用的歌词，重启app后将失效。在歌单中可永久绑定",
                                         emphasis: true, rightWidget: lrcidRight, onTap: () => LyricWarpState.chooseTemporary() }),
            MySettingListItemData.make({ leaderSvgName: "rate", title: "调整全局歌词时间",
                                         infoCross: "这对所有歌曲、滚动歌词、悬浮歌词都有影响",
                                         emphasis: true, rightWidget: offsetRight, onTap: () => tab.openOffset() }),
            MySettingListItemData.make({ leaderSvgName: "colorful_d", title: "自定义样式", emphasis: true,
                                         rightWidget: arrowRight, onTap: () => LyricWarpState.openStyle() })
        ] })
    }
    function openOffset() {
        return MyPopup.showBottomSheet(offsetSheet, "调整歌词时间")
    }

    Component {
        id: lrcidRight
        Row {
            spacing: MyScreen.u(10)
            MyTextCross {
                anchors.verticalCenter: parent.verticalCenter
                text: tab.lrcidText
                maxLines: 1
            }
            MySimpleBtn_pointRight { anchors.verticalCenter: parent.verticalCenter }
        }
    }
    Component {
        id: offsetRight
        Row {
            spacing: MyScreen.u(10)
            MyTextCross {
                objectName: "lyricOffsetText"
                anchors.verticalCenter: parent.verticalCenter
                text: LyricWarpState.offsetText(tab.offset)
                maxLines: 1
            }
            MySimpleBtn_pointRight { anchors.verticalCenter: parent.verticalCenter }
        }
    }
    Component { id: arrowRight; MySimpleBtn_pointRight {} }
    Component {
        id: offsetSheet
        MyCtrlBtns {
            objectName: "lyricOffsetSheet"
            svgName: "rate"
            value: tab.offset
            labelFn: v => LyricWarpState.offsetText(v)
            setter: v => LyricWarpState.setOffset(v)
        }
    }
}
