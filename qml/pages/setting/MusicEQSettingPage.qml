import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/musicplay/eq" ("均衡器"): the equaliser switch, the current preset and its bands. The
// header row leads to the preset selector; each band row shows its frequency (a tap edits it) and
// its gain slider (the tag opens the fine-tune sheet). Adding and removing bands go through the
// list kit's edit mode and are applied and stored on its save; a gain, a frequency or a fine-tune
// confirm is applied and stored at once. MusicEQSettingCtrl holds the state; the list stores here
// only show its models.
MyPageBase {
    id: page
    objectName: "musicEQSettingPage"
    title: "均衡器"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    MusicEQSettingCtrl { id: eqCtrl }

    // ---- the text input page -----------------------------------------------------------------

    // The text confirmed on the input page (empty text refused with "请输入内容"), or null when it
    // closed without a confirm. `accept(text)` may refuse a text (false: the page stays).
    function inputText(title, tip, text, accept) {
        return new Promise((resolve, fail) => {
            let confirmed = null
            MyRoute.toNamed("/global/textInput", MyPageArgs.textInput({
                title: title, tip: tip, text: text,
                onConfirm: arg => {
                    if (accept) {
                        if (!accept(arg.text))
                            return
                    } else if (arg.text === "") {
                        MyPopup.showSWinToast("请输入内容")
                        return
                    }
                    confirmed = arg.text
                    arg.close()
                }
            })).then(() => resolve(confirmed), fail)
        })
    }

    // ---- the band list -----------------------------------------------------------------------

    function showBands() { bandStore.updateList(eqCtrl.bands.rows()) }
    Connections {
        target: eqCtrl.bands
        function onModelReset() { page.showBands() }
        function onDataChanged() { page.showBands() }
        function onRowsInserted() { page.showBands() }
        function onRowsRemoved() { page.showBands() }
    }
    Connections {
        target: eqCtrl
        function onLoadedChanged() { bandStore.setIsAllShimmer(!eqCtrl.loaded) }
    }
    MyListStore {
        id: bandStore
        addScroll: false
        startShimmer: true
        Component.onCompleted: eqCtrl.loadTask().then(() => page.showBands())
    }

    // The add path: the text's bands join the edit (edit mode opens when needed); false when the
    // input page closed without a confirm.
    function onAddTap() {
        const opened = !bandStore.isEditing
        if (opened) {
            bandStore.editOpen()
            eqCtrl.beginEdit()
        }
        return page.inputText("添加均衡器频率", "格式: 频率/百分比; 或 频率,百分比; 可换行。如: 31/20;", "").then(text => {
            if (text !== null && eqCtrl.addBands(text))
                return true
            if (opened) {
                eqCtrl.cancelEdit()
                bandStore.editExit()
            }
            return false
        })
    }
    function editFrequency(index, frequencyText) {
        page.inputText("修改均衡器频率", "请输入频率值，范围在 [0, 20000]", frequencyText,
                       text => eqCtrl.confirmFrequency(index, text))
    }
    function showExport() {
        MyPopup.showGetAlert(eqCtrl.exportTitle, {
            contentStr: eqCtrl.exportText,
            textConfirm: "复制",
            onConfirm: dialog => { eqCtrl.copyExport(); dialog.close(true) }
        })
    }

    // ---- the fine-tune sheet -----------------------------------------------------------------

    property var gainSheet: null
    function showDetail(index) {
        const gs = eqCtrl.openGainSheet(index)
        if (!gs)
            return
        page.gainSheet = gs
        MyPopup.showBottomSheet(gainSheetView, gs.title, {}).then(() => gs.cancel())
    }
    Component {
        id: gainSheetView
        Column {
            id: fine
            objectName: "gainSheet"
            property var sheet: null
            readonly property var gs: page.gainSheet
            spacing: MyScreen.u(40)
            Connections {
                target: fine.gs
                function onClosed() { if (fine.sheet) fine.sheet.close() }
            }
            component StepBtn: MyBtn {
                size: 100
                property real delta: 0
                property bool setting: false
                tap: () => setting ? fine.gs.setTo(delta) : fine.gs.step(delta)
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: MyScreen.u(30)
                StepBtn { objectName: "gainMinus1"; text: "-1 db"; delta: -1 }
                MyGestureDetector {
                    objectName: "gainValueBox"
                    width: MyScreen.u(300)
                    height: MyScreen.u(100)
                    onTapped: page.inputText("", "请输入增益值，单位db, 范围在 [-20, +20]", fine.gs.value.toFixed(2),
                                             text => fine.gs.inputValue(text))
                    Rectangle {
                        anchors.fill: parent
                        radius: MyScreen.u(30)
                        color: "transparent"
                        border.width: MyScreen.u(4)
                        border.color: "#ff66ccff"
                        MyTextMain {
                            objectName: "gainValue"
                            anchors.centerIn: parent
                            text: fine.gs ? fine.gs.valueText : ""
                            fontWeight: Font.Normal
                            maxLines: 1
                        }
                    }
                }
                StepBtn { objectName: "gainPlus1"; text: "+1 db"; delta: 1 }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: MyScreen.u(80)
                StepBtn { objectName: "gainMinus01"; text: "-0.1 db"; delta: -0.1 }
                StepBtn { objectName: "gainPlus01"; text: "+0.1 db"; delta: 0.1 }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: MyScreen.u(30)
                StepBtn { objectName: "gainSetMinus10"; text: " 置-10 "; delta: -10; setting: true }
                StepBtn { objectName: "gainSetZero"; text: " 置零 "; delta: 0; setting: true }
                StepBtn { objectName: "gainSet10"; text: " 置 10 "; delta: 10; setting: true }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: MyScreen.u(120)
                topPadding: MyScreen.u(40)
                MyBtn { objectName: "gainCancel"; text: " 取消 "; tap: () => fine.gs.cancel() }
                MyBtn { objectName: "gainConfirm"; text: " 确定 "; tap: () => fine.gs.confirm() }
            }
        }
    }

    // ---- the preset selector -----------------------------------------------------------------

    function showSelectPage() {
        if (bandStore.isEditing)
            bandStore.editExit()
        eqCtrl.openPresetSelector()
        MyPopup.showBottomSheet(presetSheet, "选择均衡器配置", { sizeBuilder: h => MyPopup.bottomSheetMaxSize(h) })
            .then(() => eqCtrl.presetSelectorClosedTask())
    }
    Component {
        id: presetSheet
        Item {
            id: selector
            objectName: "presetSelector"
            property var sheet: null

            function showPresets() { presetStore.updateList(eqCtrl.presets.rows()) }
            // The kit's drags moved only its own rows: the presets follow them, one move each.
            function applyOrder() {
                const wanted = presetStore.items.map(x => x.row)
                const now = wanted.slice().sort((a, b) => a - b)
                for (let p = 0; p < wanted.length; ++p) {
                    const q = now.indexOf(wanted[p])
                    if (q !== p) {
                        eqCtrl.movePreset(q, p)
                        now.splice(p, 0, now.splice(q, 1)[0])
                    }
                }
            }
            function rename(index, name) {
                page.inputText("均衡器配置名称", "请输入均衡器配置的名称", name, null).then(text => {
                    if (text !== null)
                        eqCtrl.renamePreset(index, text)
                })
            }
            Connections {
                target: eqCtrl.presets
                function onModelReset() { selector.showPresets() }
                function onDataChanged() { selector.showPresets() }
            }
            MyListStore {
                id: presetStore
                Component.onCompleted: selector.showPresets()
            }
            MyListWidget {
                anchors.fill: parent
                objectName: "presetList"
                store: presetStore
                removeTipTitle: ""
                selected: (item, index) => item.isCurrent === true
                onPositionTap: () => presetStore.scrollTo(eqCtrl.pageIndex, true)
                onItemTap: (item, index) => {
                    eqCtrl.selectPreset(index)
                    selector.sheet.close()
                }
                onEditOpen: () => { eqCtrl.beginPresetEdit(); return true }
                onAddTap: () => page.inputText("均衡器配置名称", "请输入均衡器配置的名称", "", null).then(text => {
                    if (text === null)
                        return false
                    selector.applyOrder()
                    return eqCtrl.addPreset(text)
                })
                onRemoveDoItemTip: item => item.name
                // The kit's indexes are those of its rows; once the order is applied they are the presets'.
                onRemoveDo: indexes => {
                    selector.applyOrder()
                    return eqCtrl.removePresets(indexes)
                }
                onEditSave: (list, backup, changed) => {
                    selector.applyOrder()
                    return new Promise((resolve, fail) => eqCtrl.savePresetEditTask().then(() => resolve(true), fail))
                }
                onEditCancel: (list, backup, changed) => { eqCtrl.cancelPresetEdit(); return true }
                itemInfo: Component {
                    MyTextMain {
                        property var item
                        property bool selected
                        objectName: "presetName"
                        x: MyScreen.u(30)
                        text: item ? item.name : ""
                        color: selected ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                        fontWeight: Font.Normal
                        horizontalAlignment: Text.AlignLeft
                        maxLines: 1
                        elide: Text.ElideRight
                    }
                }
                itemTags: Component {
                    MyTag {
                        property var item
                        text: item ? item.tag : ""
                    }
                }
                itemActions: Component {
                    Item {
                        property var item
                        property int index
                        property bool editing
                        width: editing ? 0 : renameBtn.width
                        height: renameBtn.height
                        MyBtn {
                            id: renameBtn
                            objectName: "presetRename"
                            visible: !parent.editing
                            shadow: false
                            size: 100
                            svgName: "edit"
                            tap: () => selector.rename(parent.index, parent.item.name)
                        }
                    }
                }
            }
        }
    }

    // ---- the page ----------------------------------------------------------------------------

    Column {
        anchors.fill: parent
        Row {
            id: header
            objectName: "eqHeader"
            x: MyScreen.u(50)
            width: parent.width - MyScreen.u(100)
            height: MyScreen.u(160)
            spacing: MyScreen.u(20)
            MyTextMain {
                id: headerTitle
                anchors.verticalCenter: parent.verticalCenter
                text: "均衡器"
                maxLines: 1
            }
            MyBtn {
                id: presetButton
                objectName: "presetButton"
                anchors.verticalCenter: parent.verticalCenter
                width: header.width - headerTitle.width - help.width - eqSwitch.width - 3 * header.spacing
                text: "配置: " + eqCtrl.pageName
                tap: () => page.showSelectPage()
            }
            MySimpleBtn_help {
                id: help
                anchors.verticalCenter: parent.verticalCenter
                title: "均衡器"
                markdown: "* 支持任意段数量/任意频率 的 [-20, 20] db 的增益\n* 部分音频格式暂不支持，因此播放到不支持的格式时会自动禁用均衡器。\n"
            }
            MySwitchBool {
                id: eqSwitch
                objectName: "eqSwitch"
                anchors.verticalCenter: parent.verticalCenter
                value: eqCtrl.enableEqualizer
                tap: current => eqCtrl.setEnableEqualizerTask(!current)
            }
        }
        MyListWidget {
            id: bandList
            objectName: "bandList"
            width: parent.width
            height: parent.height - header.height
            store: bandStore
            enableDrop: false
            onEditOpen: () => { eqCtrl.beginEdit(); return true }
            onAddTap: () => page.onAddTap()
            onRemoveDoItemTip: item => item.frequencyText
            onRemoveDo: indexes => { eqCtrl.removeBands(indexes); return true }
            onEditSave: (list, backup, changed) => new Promise((resolve, fail) => eqCtrl.saveEditTask().then(() => resolve(true), fail))
            onEditCancel: (list, backup, changed) => { eqCtrl.cancelEdit(); return true }
            onMenuTap: (rows, editing) => [{
                id: "eqExport", title: "导出当前配置", subtitle: "将当前配置导出，方便复制分享", emphasis: true, pointRight: true,
                onTap: () => { MyRoute.back(); page.showExport() }
            }].concat(rows)

            itemLeading: Component {
                MyGestureDetector {
                    id: lead
                    property var item
                    property int index
                    objectName: "bandFrequency"
                    width: MyScreen.u(240)
                    height: MyScreen.u(160)
                    onTapped: page.editFrequency(lead.index, lead.item.frequencyText)
                    MyTextMain {
                        anchors.centerIn: parent
                        width: lead.width
                        text: lead.item ? lead.item.frequencyText : ""
                        fontWeight: Font.Normal
                        horizontalAlignment: Text.AlignHCenter
                        maxLines: 1
                    }
                }
            }
            itemInfo: Component {
                Item {
                    property var item
                    property int index
                    implicitHeight: slider.height
                    MyVerticalSlider {
                        id: slider
                        objectName: "bandSlider"
                        x: MyScreen.u(20)
                        width: parent.width - MyScreen.u(40)
                        anchors.verticalCenter: parent.verticalCenter
                        label: parent.item ? parent.item.frequencyText : ""
                        gain: parent.item ? parent.item.gain : 0
                        setter: g => eqCtrl.setGainTask(parent.index, g)
                        detail: (title, gain, setter) => page.showDetail(parent.index)
                    }
                }
            }
            empty: Component {
                Column {
                    objectName: "bandEmpty"
                    spacing: MyScreen.u(40)
                    topPadding: MyScreen.u(200)
                    MyTextCross {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "空空如也~"
                        fontSize: 48
                    }
                    MyBtn {
                        objectName: "bandAddEmpty"
                        anchors.horizontalCenter: parent.horizontalCenter
                        svgName: "addition"
                        text: "添加频率"
                        tap: () => bandList.ctrl.tapAdd()
                    }
                }
            }
        }
    }
}
