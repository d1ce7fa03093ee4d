import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "选择歌词" (LyricSelectBottomsheet as `selector`): the tabs "本地", "我的", "搜索", the search line, the block "已选" with the
// chosen lyric (or "[空]"), its "subtract" button and the offset button, the current tab's list
// and the buttons " 取消 " and " 确定 ". Narrow: one column; wide: the controls left, the list
// right. A tap anywhere takes the focus off the search line.
Item {
    id: selectSheet
    objectName: "lyricSelectSheet"

    property var sheet: null
    property var selector: null
    readonly property bool column: MyRoute.viewWidth / Math.max(1, MyRoute.viewHeight) < 1.0
    readonly property int tab: selector ? selector.showType : 2

    MyTextHolder {
        id: keywordText
        text: selectSheet.selector ? selectSheet.selector.keyword : ""
        onTextChanged: if (selectSheet.selector) selectSheet.selector.keyword = text
    }
    MyObs { id: offsetBusy; value: !!selectSheet.selector && selectSheet.selector.offsetBusy }

    MouseArea {
        anchors.fill: parent
        onPressed: mouse => { selectSheet.forceActiveFocus(); mouse.accepted = false }
    }

    Column {
        id: controls
        width: selectSheet.column ? parent.width : parent.width / 2
        spacing: MyScreen.u(20)
        Row {
            id: tabs
            objectName: "lyricSelectTabs"
            width: parent.width
            height: MyScreen.u(100)
            Repeater {
                model: ["本地", "我的", "搜索"]
                Item {
                    width: tabs.width / 3
                    height: tabs.height
                    MyTextLine {
                        objectName: "lyricSelectTab" + index
                        anchors.centerIn: parent
                        text: modelData
                        selected: selectSheet.tab === index
                        tap: () => selectSheet.selector.showType = index
                    }
                }
            }
        }
        MyInput {
            objectName: "lyricSelectSearch"
            width: parent.width
            holder: keywordText
            hintText: "搜索歌词"
            onSubmitted: selectSheet.selector.loadSearch()
            trailing: Component {
                MyBtn {
                    objectName: "lyricSelectSearchBtn"
                    shadow: false
                    size: 90
                    svgName: "searchPage"
                    tap: () => selectSheet.selector.loadSearch()
                }
            }
        }
        MySettingTitleContentBlock {
            width: parent.width
            title: "已选"
            Row {
                width: parent ? parent.width : 0
                spacing: MyScreen.u(20)
                MyTextMain {
                    objectName: "lyricSelectChosen"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (selectSheet.selector && selectSheet.selector.hasChoice ? MyScreen.u(400) : 0)
                    text: selectSheet.selector ? selectSheet.selector.chosenText : "[空]"
                    maxLines: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                MyBtn {
                    objectName: "lyricSelectClear"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !!selectSheet.selector && selectSheet.selector.hasChoice
                    shadow: false
                    size: 90
                    svgName: "subtract"
                    tap: () => selectSheet.selector.clearChoice()
                }
                MyBtn {
                    objectName: "lyricSelectOffset"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !!selectSheet.selector && selectSheet.selector.hasChoice
                    shadow: false
                    svgName: "rate"
                    text: selectSheet.selector ? selectSheet.selector.offsetText : "0.0"
                    isLoading: offsetBusy
                    tap: () => selectSheet.selector.offsetTap()
                }
            }
        }
    }

    Item {
        id: listArea
        x: selectSheet.column ? 0 : parent.width / 2
        y: selectSheet.column ? controls.height : 0
        width: selectSheet.column ? parent.width : parent.width / 2
        height: selectSheet.column ? parent.height - controls.height - buttons.height : parent.height
        Loader {
            anchors.fill: parent
            readonly property bool shown: selectSheet.tab === 0
            active: shown || item !== null
            visible: shown
            sourceComponent: LyricLocalList { objectName: "lyricSelectLocal"; listCtrl: selectSheet.selector ? selectSheet.selector.localList : null }
        }
        Loader {
            anchors.fill: parent
            readonly property bool shown: selectSheet.tab === 1
            property bool made: false
            onShownChanged: if (shown) made = true
            Component.onCompleted: if (shown) made = true
            active: made
            visible: shown
            sourceComponent: LyricCtrlList { objectName: "lyricSelectMine"; listCtrl: selectSheet.selector ? selectSheet.selector.mineList : null }
        }
        Loader {
            anchors.fill: parent
            readonly property bool shown: selectSheet.tab === 2
            property bool made: false
            onShownChanged: if (shown) made = true
            Component.onCompleted: if (shown) made = true
            active: made
            visible: shown
            sourceComponent: LyricCtrlList { objectName: "lyricSelectSearchList"; listCtrl: selectSheet.selector ? selectSheet.selector.searchList : null }
        }
    }

    Row {
        id: buttons
        objectName: "lyricSelectButtons"
        x: selectSheet.column ? (parent.width - width) / 2 : (parent.width / 2 - width) / 2
        y: parent.height - height
        height: MyScreen.u(180)
        spacing: MyScreen.u(60)
        MyBtn {
            objectName: "lyricSelectCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: " " + MyViewStr.texts.btn_dialog_defalutCancle + " "
            tap: () => MyRoute.back()
        }
        MyBtn {
            objectName: "lyricSelectConfirm"
            anchors.verticalCenter: parent.verticalCenter
            text: " " + MyViewStr.texts.btn_dialog_defaultConfirm + " "
            tap: () => selectSheet.selector.confirm()
        }
    }
}
