import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/cacheManager" ("缓存/下载"): the sizes of the caches and the database, what is cached
// and what the cleaning removes, the cleaning itself, the database reset, and the cache and
// download folders. CacheManagerCtrl does the work and saves each change at once; the page asks
// first where the operation is destructive. Narrow: the blocks "缓存", "数据", "下载管理" in one
// scrolling column; wide: "缓存" beside the other two.
MyPageBaseVH {
    id: page
    objectName: "cacheManagerPage"
    title: "缓存/下载"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    CacheManagerCtrl { id: cacheCtrl }

    Component { id: arrow; MySimpleBtn_pointRight {} }
    // The right end of a row showing a text (rowItem.valueOf()).
    Component {
        id: valueText
        Item {
            readonly property var rowItem: parent ? parent.rowItem : null
            implicitWidth: Math.min(label.implicitWidth, MyScreen.u(380))
            implicitHeight: label.implicitHeight
            MyTextCross {
                id: label
                objectName: "rowValue"
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                text: parent.rowItem ? parent.rowItem.valueOf() : ""
                maxLines: 1
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
    // A switch (rowItem.isOn(), rowItem.onTap on a tap), after a help button when the row has one.
    Component {
        id: rowSwitch
        Row {
            readonly property var rowItem: parent ? parent.rowItem : null
            spacing: MyScreen.u(10)
            MySimpleBtn_help {
                visible: !!parent.rowItem && !!parent.rowItem.helpText
                anchors.verticalCenter: parent.verticalCenter
                title: parent.rowItem ? parent.rowItem.title : ""
                markdown: parent.rowItem && parent.rowItem.helpText ? parent.rowItem.helpText : ""
            }
            MySwitchBool {
                objectName: "rowSwitch"
                anchors.verticalCenter: parent.verticalCenter
                value: parent.rowItem ? parent.rowItem.isOn() === true : false
                tap: current => parent.rowItem.onTap()
            }
        }
    }
    // The check mark of a cleaning kind; only the mark reacts to taps.
    Component {
        id: checkMark
        Item {
            objectName: "checkMark"
            readonly property var rowItem: parent ? parent.rowItem : null
            implicitWidth: MyScreen.u(120)
            implicitHeight: MyScreen.u(100)
            MySvg {
                anchors.centerIn: parent
                size: 70
                name: parent.rowItem && parent.rowItem.isOn() ? "checkRect_l" : "checkRect_d"
                color: "#ff66ccff"
            }
            TapHandler { onTapped: parent.rowItem.flip() }
        }
    }

    function row(title, infoCross, right, onTap) {
        return MySettingListItemData.make({ title: title, infoCross: infoCross, emphasis: true, rightWidget: right, onTap: onTap })
    }
    function switchRow(title, infoCross, isOn, onTap, helpText) {
        const r = row(title, infoCross, rowSwitch, onTap)
        r.isOn = isOn
        r.helpText = helpText || ""
        return r
    }
    function checkRow(title, isOn, flip) {
        const r = row(title, "", checkMark, null)
        r.isOn = isOn
        r.flip = flip
        return r
    }
    function textRow(title, infoCross, valueOf, onTap) {
        const r = row(title, infoCross, valueText, onTap)
        r.valueOf = valueOf
        return r
    }

    // A confirmation; `work` (giving a task or nothing) runs on confirm, then the dialog closes.
    function ask(title, content, work) {
        return MyPopup.showGetAlert(title, {
            contentStr: content,
            onConfirmAsync: dialog => {
                const running = work()
                if (running && running.then)
                    return running.then(() => dialog.close(true))
                dialog.close(true)
                return null
            }
        })
    }
    function tapCacheNetworkMusic() {
        if (cacheCtrl.tapCacheNetworkMusic())
            page.ask("是否关闭缓存歌曲",
                     "关闭后，在播放需要网络加载的歌曲时不再缓存，这将导致每次播放都需要重新加载，更消耗流量和时间，但节省存储空间。",
                     () => cacheCtrl.turnOffCacheNetworkMusic())
    }
    function openLimitSheet() {
        MyPopup.showBottomSheet(limitSheet, "缓存时长限制", { depict: "默认 30分钟，选择时长应在 5分钟 或以上" })
    }

    // Rows 1 and "自定义下载位置" show their folder as their second line: their lists are made again
    // when a folder changes; the other rows follow the controller in place.
    function cacheRowList() {
        return [
            page.row("自定义缓存位置", cacheCtrl.cacheBasePath, arrow,
                     () => page.ask("是否修改缓存位置", "这将会清除原有的缓存", () => cacheCtrl.changeCacheLocationTask())),
            page.textRow("缓存时长限制", "如果歌曲总时长超过该限制，将不会进行缓存", () => cacheCtrl.durationLimitText,
                         () => page.openLimitSheet()),
            page.switchRow("自动清理缓存", "点击侧边栏[退出应用]时自动清理选中的缓存", () => cacheCtrl.autoCleanWhenClose,
                           () => cacheCtrl.toggleAutoCleanWhenClose()),
            page.switchRow("提示清理缓存", "点击侧边栏[退出应用]时提示清理选中的缓存", () => cacheCtrl.doTipWhenClose,
                           () => cacheCtrl.toggleDoTipWhenClose()),
            page.switchRow("缓存网络加载的歌曲", "占用存储空间来提高速度和稳定性", () => cacheCtrl.doCacheNetworkMusic,
                           () => page.tapCacheNetworkMusic()),
            page.switchRow("网络加载完成后播放", "[Beta] 实验性功能", () => cacheCtrl.doPlayAfterLoadComplete,
                           () => cacheCtrl.toggleDoPlayAfterLoadComplete(),
                           "* 默认关闭。当播放需要网络加载的歌曲时，等待网络加载完成后才开始播放。\n* 如果打开，会等待歌曲加载完成后，才开始播放，这可能需要时间等待，但会提高稳定性，且可在第一次播放时提取出歌曲的词图显示。\n* 如果关闭，则在加载出一小段后就开始播放，随后一边播放一遍加载，等待时间很短，但有时可能会播放失败，且有时难以在第一次播放时就显示歌曲的词图。"),
            page.checkRow("选中清理音乐缓存", () => cacheCtrl.checkAudioCache, () => cacheCtrl.toggleCheckAudioCache()),
            page.checkRow("选中清理本地歌曲图片缓存", () => cacheCtrl.checkLocalSongImageCache, () => cacheCtrl.toggleCheckLocalSongImageCache()),
            page.checkRow("选中清理网络图片缓存", () => cacheCtrl.checkNetworkImageCache, () => cacheCtrl.toggleCheckNetworkImageCache())
        ]
    }
    function downloadRowList() {
        return [page.row("自定义下载位置", cacheCtrl.downloadBasePath, arrow, () => cacheCtrl.pickDownloadLocationTask())]
    }
    property string _cacheBase: cacheCtrl.cacheBasePath
    property string _downloadBase: cacheCtrl.downloadBasePath
    on_CacheBaseChanged: cacheRows.update_list(page.cacheRowList())
    on_DownloadBaseChanged: downloadRows.update_list(page.downloadRowList())
    MySimpleListController {
        id: cacheRows
        Component.onCompleted: update_list(page.cacheRowList())
    }
    MySimpleListController {
        id: downloadRows
        Component.onCompleted: update_list(page.downloadRowList())
    }

    // The limit sheet: hours and minutes, refused under 5 minutes (the sheet stays).
    Component {
        id: limitSheet
        Column {
            id: limit
            objectName: "limitSheet"
            property var sheet: null
            property int seconds: cacheCtrl.durationLimitMinutes * 60
            MyTimePicker {
                anchors.horizontalCenter: parent.horizontalCenter
                withSeconds: false
                seconds: cacheCtrl.durationLimitMinutes * 60
                onChanged: s => limit.seconds = s
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: MyScreen.u(100)
                topPadding: MyScreen.u(40)
                MyBtn {
                    objectName: "limitCancel"
                    text: " " + MyViewStr.text("btn_dialog_defalutCancle") + " "
                    tap: () => limit.sheet.close()
                }
                MyBtn {
                    objectName: "limitConfirm"
                    text: " " + MyViewStr.text("btn_dialog_defaultConfirm") + " "
                    tap: () => {
                        if (cacheCtrl.setDurationLimit(Math.floor(limit.seconds / 3600), Math.floor(limit.seconds % 3600 / 60)))
                            limit.sheet.close(true)
                    }
                }
            }
        }
    }

    // A horizontally scrolling row of buttons: [{text, name, tap}].
    component ButtonRow: Flickable {
        id: flick
        property var buttons: []
        width: parent ? parent.width : 0
        height: MyScreen.u(180)
        contentWidth: Math.max(width, buttonRow.width)
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        Row {
            id: buttonRow
            height: parent.height
            x: Math.max(0, (flick.width - width) / 2)
            spacing: MyScreen.u(50)
            Repeater {
                model: flick.buttons
                MyBtn {
                    required property var modelData
                    objectName: modelData.name
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.text
                    tap: modelData.tap
                }
            }
        }
    }
    component SizeLine: MyTextMain {
        width: parent ? parent.width : 0
        fontWeight: Font.Normal
        horizontalAlignment: Text.AlignLeft
        maxLines: 1
    }
    component Explain: MyTextCross {
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignLeft
    }

    Component {
        id: cacheBlock
        MySettingTitleContentBlock {
            objectName: "cacheBlock"
            title: "缓存"
            Column {
                width: parent.width
                spacing: MyScreen.u(20)
                Explain {
                    text: "* 缓存包含了图片，音乐，以及本地歌曲的缩略图等文件。\n* 用空间换时间的典型例子。\n* 占用的空间一般比较大，但它可以大幅提高速度、节省流量，甚至无网络时也能流畅使用APP。\n* 清理后可重新下载或生成。"
                }
                SizeLine { objectName: "cacheSize"; text: "占用：" + cacheCtrl.cacheSizeText }
                MySettingList {
                    objectName: "cacheList"
                    controller: cacheRows
                    padding: ({ left: 0, top: 0, right: 0, bottom: 0 })
                }
                ButtonRow {
                    buttons: [
                        { text: "恢复默认设置", name: "cacheReset",
                          tap: () => page.ask("是否恢复默认设置", cacheCtrl.hasCustomCacheFolder ? "这将会清理缓存，并恢复默认缓存位置" : "",
                                              () => cacheCtrl.resetCacheConfigTask()) },
                        { text: "清理部分缓存", name: "cacheCleanPart",
                          tap: () => page.ask("是否清理部分缓存", "将选中类型中超过15天未被使用的缓存删除，保留近期使用过的缓存",
                                              () => cacheCtrl.clearPartialCacheTask()) },
                        { text: "清理所有缓存", name: "cacheCleanAll",
                          tap: () => page.ask("是否清除所有缓存", "清理选中类型的所有缓存", () => cacheCtrl.clearAllCacheTask()) }
                    ]
                }
            }
        }
    }
    Component {
        id: dataBlock
        MySettingTitleContentBlock {
            objectName: "dataBlock"
            title: "数据"
            Column {
                width: parent.width
                spacing: MyScreen.u(20)
                Explain { text: "* 数据一般占用很小，但很重要。\n* 清理数据会丢失 登录状态/设置记录/本地歌曲扫描记录 等信息。" }
                SizeLine { objectName: "dataSize"; text: "占用：" + cacheCtrl.dataSizeText }
                ButtonRow {
                    buttons: [{ text: "清理数据", name: "dataClear",
                                tap: () => page.ask("是否清除App数据", "", () => cacheCtrl.clearDataTask()) }]
                }
            }
        }
    }
    Component {
        id: downloadBlock
        MySettingTitleContentBlock {
            objectName: "downloadBlock"
            title: "下载管理"
            Column {
                width: parent.width
                MySettingList {
                    objectName: "downloadList"
                    controller: downloadRows
                    padding: ({ left: 0, top: 0, right: 0, bottom: 0 })
                }
                ButtonRow {
                    buttons: [{ text: "恢复默认设置", name: "downloadReset",
                                tap: () => page.ask("是否恢复默认设置", "", () => cacheCtrl.resetDownloadConfig()) }]
                }
            }
        }
    }

    // A column that always scrolls, with a bounce at its ends, of the given blocks.
    Component {
        id: scrollColumn
        Flickable {
            property var blocks: []
            contentHeight: column.height + MyScreen.u(200)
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

    narrowBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [cacheBlock, dataBlock, downloadBlock] }
    wideBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [cacheBlock] }
    wideSecondaryBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [dataBlock, downloadBlock] }
}
