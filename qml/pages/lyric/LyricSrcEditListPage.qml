import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// "/lyric/srcEditList": the timing editor (LyricSrcEditListCtrl holds the record, the lines, the
// highlight and the keys). Narrow: the record's name, the list, the two button rows. Wide: the
// name over the button rows beside the list.
MyPageBaseVH {
    id: page
    objectName: "lyricSrcEditListPage"
    title: "修改歌词内容"

    LyricSrcEditListCtrl {
        id: ctrl
        objectName: "lyricSrcEditCtrl"
        onShortcutsRequested: page.showShortcuts()
    }
    readonly property alias editCtrl: ctrl
    // The frame hands the arguments over after it made the page, then the entry.
    onRouteEntryIdChanged: ctrl.arguments = page.routeArguments

    // ---- keys: the page holds the focus; a key acts on its press and every auto-repeat
    focus: true
    Keys.onPressed: event => {
        if (ctrl.keyPressed(event.key, event.modifiers, event.isAutoRepeat))
            event.accepted = true
    }
    Keys.onReleased: event => ctrl.keyReleased(event.key, event.modifiers, event.isAutoRepeat)
    onActiveFocusChanged: if (!activeFocus) ctrl.clearKeys()
    StackView.onActivated: forceActiveFocus()
    Component.onCompleted: forceActiveFocus()

    function showShortcuts() {
        const keys = [["回车键 Enter", "敲入时间给当前高亮歌词"], ["空格键 Space", "从当前高亮歌词的时间开始播放"],
                      ["方向键上 ^", "歌词高亮位置向上移动"], ["方向键下 v", "歌词高亮位置向下移动"],
                      ["方向键左 <", "音乐播放回退5秒"], ["方向键右 >", "音乐播放前进5秒"]]
        MyPopup.showSelect("键盘快捷键", { data: keys.map(k => MySettingListItemData.make({ title: k[0], infoCross: k[1], emphasis: true })) })
    }

    function openTimePicker(index) {
        timeSheetStart = ctrl.lineTimeMs(index)
        MyPopup.showBottomSheet(timeSheet, MyViewStr.text("labelText_editLyricTime"),
                                { sizeBuilder: h => MyPopup.bottomSheetAutoSize(h) })
            .then(ms => {
                if (ms !== null && ms !== undefined) {
                    ctrl.setLineTimeMs(index, ms)
                }
                page.forceActiveFocus()
            })
    }
    property real timeSheetStart: 0

    Component {
        id: timeSheet
        LyricTimePickerSheet { startMs: page.timeSheetStart; editCtrl: ctrl }
    }

    Component {
        id: listView
        LyricSrcEditListView { editor: page.editCtrl; onTimeTapped: index => page.openTimePicker(index) }
    }

    Component {
        id: nameView
        MyTextMain {
            objectName: "lyricSrcEditName"
            text: ctrl.name
            horizontalAlignment: Text.AlignHCenter
            maxLines: 1
            elide: Text.ElideRight
        }
    }

    Component {
        id: buttons
        Column {
            spacing: MyScreen.u(30)
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: MyScreen.u(30)
                MyBtn { objectName: "editShiftSub"; svgName: "pointDoubleLeft"; text: "-5s"; tap: () => ctrl.shiftCurrent_sub() }
                MyBtn {
                    objectName: "editPlayPause"
                    readonly property bool playing: typeof AudioStore !== "undefined" && AudioStore && AudioStore.player ? AudioStore.player.state === 1 : false
                    svgName: playing ? "stopMedia" : "playMedia"
                    text: playing ? "暂停" : "播放"
                    selected: playing
                    tap: () => ctrl.playOrPause()
                }
                MyBtn { objectName: "editShiftAdd"; svgName: "pointDoubleRight"; text: "+5s"; tap: () => ctrl.shiftCurrent_add() }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: MyScreen.u(30)
                MyBtn { objectName: "editSave"; svgName: "saveFile_d"; text: "保存"; selected: ctrl.changed; asyncTap: () => ctrl.save() }
                MyBtn { objectName: "editStamp"; text: "敲入时间"; tap: () => { ctrl.insertTime(); page.forceActiveFocus() } }
                MyBtn { objectName: "editDownload"; svgName: "download"; text: "下载"; asyncTap: () => ctrl.download() }
            }
        }
    }

    narrowBody: Item {
        Loader { id: narrowName; width: parent.width; sourceComponent: nameView }
        Loader { id: narrowButtons; anchors.bottom: parent.bottom; anchors.bottomMargin: MyScreen.u(30); width: parent.width; sourceComponent: buttons }
        Loader {
            anchors.top: narrowName.bottom
            anchors.bottom: narrowButtons.top
            anchors.topMargin: MyScreen.u(20)
            anchors.bottomMargin: MyScreen.u(30)
            width: parent.width
            sourceComponent: listView
        }
    }
    wideBody: Item {
        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: MyScreen.u(80)
            Loader { width: parent.width; sourceComponent: nameView }
            Loader { width: parent.width; sourceComponent: buttons }
        }
    }
    wideSecondaryBody: Loader { sourceComponent: listView }
}
