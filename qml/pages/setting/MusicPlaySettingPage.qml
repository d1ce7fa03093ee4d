import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/musicplay" ("音视频播放"): the playback settings. The page keeps nothing: every row
// reads its store (through MusicPlaySettingCtrl or the store's own property) and every change goes
// through the owning store's setter. Narrow: one scrolling column of the quality block, the general
// rows, the WebDAV block, the engine block and the libmpv block; wide: the first three beside the
// last two.
MyPageBaseVH {
    id: page
    objectName: "musicPlaySettingPage"
    title: "音视频播放"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    MusicPlaySettingCtrl { id: playCtrl }

    Component { id: arrow; MySimpleBtn_pointRight {} }

    // The right end of a choice row: the current value's name (rowItem.valueOf()).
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

    // The right end of a switch-and-help row: the help button, then the switch
    // (rowItem.isOn() shown, rowItem.onSwitch(next) on a tap of the switch).
    Component {
        id: helpSwitch
        Row {
            readonly property var rowItem: parent ? parent.rowItem : null
            spacing: MyScreen.u(10)
            MySimpleBtn_help {
                anchors.verticalCenter: parent.verticalCenter
                title: parent.rowItem ? parent.rowItem.helpTitle : ""
                markdown: parent.rowItem ? parent.rowItem.helpText : ""
            }
            MySwitchBool {
                objectName: "rowSwitch"
                anchors.verticalCenter: parent.verticalCenter
                value: parent.rowItem ? parent.rowItem.isOn() === true : false
                tap: current => parent.rowItem.onSwitch(!current)
            }
        }
    }

    function switchRow(store, getter, title, infoCross, setter) {
        return MySettingListItemData.buildSwitchBoolGetBuilder(store, getter, title, setter, { infoCross: infoCross })
    }
    // rowTap: null for the rows whose tap beside the switch does nothing.
    function helpRow(title, infoCross, helpTitle, helpText, isOn, onSwitch, rowTap) {
        const row = MySettingListItemData.make({ title: title, infoCross: infoCross, emphasis: true,
                                                 rightWidget: helpSwitch, onTap: rowTap })
        row.helpTitle = helpTitle
        row.helpText = helpText
        row.isOn = isOn
        row.onSwitch = onSwitch
        return row
    }
    function choiceRow(title, infoCross, kind, valueOf) {
        const row = MySettingListItemData.make({ title: title, infoCross: infoCross, emphasis: true,
                                                 rightWidget: valueText, onTap: () => page.choose(kind) })
        row.valueOf = valueOf
        return row
    }
    // The choice sheet of a row: its entries, the current one marked; a choice calls the setter.
    function choose(kind) {
        const c = playCtrl.choices(kind)
        const items = c.items.map(e => ({ title: e.name, infoCross: e.depict || "", value: e.value }))
        const current = c.items.find(e => e.isCurrent)
        MyPopup.showSimpleSelect(items, current ? current.value : null, c.title, { depict: c.depict || "" })
            .then(item => { if (item) playCtrl.choose(kind, item.value) })
    }
    // Row 13: turning exclusive output on asks first; a cancel leaves it off.
    function switchExclusive(on) {
        if (!playCtrl.requestAudioExclusive(on))
            return
        MyPopup.showGetAlert("音乐独占输出", {
            contentStr: "• 如果该功能已经支持了您的设备，开启该功能会让其他App无法发出声音。\n• 有时会导致浏览器、视频会议等App无法播放音视频。\n⚠ 注意：开启可能部分音量调节将会失效，此时音量可能会变得很大或很小！\n",
            onConfirm: dialog => { playCtrl.confirmAudioExclusive(); dialog.close(true) }
        })
    }

    MySimpleListController {
        id: generalRows
        Component.onCompleted: update_list([
            page.switchRow(AudioStore, s => s.enableRememberCurrent, "记住播放进度", "在启动App后恢复上一次的播放进度",
                           s => s.setEnableRememberCurrent(!s.enableRememberCurrent)),
            page.helpRow("切换上一曲时重新播放", "", "切换上一曲时重新播放",
                         "* 默认关闭。当点击切换上一曲时，如果播放进度较长，则回到开头重新播放，否则切换上一曲。\n* 如果打开，并且当前已经播放了一段时间，点击一次'上一曲'将重新播放，再点击一次才会切换上一曲。\n* 如果关闭，则点击'上一曲'时就是普通的切换到上一曲。\n",
                         () => PlaylistStore.doRestartOnPrev, on => PlaylistStore.setDoRestartOnPrev(on),
                         () => PlaylistStore.setDoRestartOnPrev(!PlaylistStore.doRestartOnPrev)),
            page.switchRow(PlaylistStore, s => s.doAutoNextWhenPlayFaild, "自动切换下一曲", "播放失败时自动切换下一曲尝试",
                           s => playCtrl.toggleDoAutoNextWhenPlayFaild()),
            page.switchRow(SettingStore, s => s.autoStartPlay, "自动播放", "在启动App后自动播放",
                           s => s.setAutoStartPlay(!s.autoStartPlay)),
            page.switchRow(PlaylistStore, s => s.doAutoScanLocalSongsWhenStartApp, "自动更新本地歌曲",
                           "启动app时自动增量扫描本地歌曲以更新列表，这会增加启动时间",
                           s => s.setDoAutoScanLocalSongsWhenStartApp(!s.doAutoScanLocalSongsWhenStartApp)),
            page.switchRow(SettingStore, s => s.autoIntoMusicWarp, "自动进入播放页面", "点击歌曲播放时自动进入播放页面",
                           s => s.setAutoIntoMusicWarp(!s.autoIntoMusicWarp)),
            page.switchRow(PlaylistStore, s => s.doScrollToSSong, "自动滚动到当前歌曲",
                           "在播放页面的播放列表中，当切歌时会自动滚动到当前播放的歌曲",
                           s => s.setDoScrollToSSong(!s.doScrollToSSong)),
            page.choiceRow("随机播放模式", "", MusicPlaySettingCtrl.RandomMode, () => playCtrl.randomModeName),
            page.choiceRow("音量淡入淡出", "在播放/暂停时，音量会逐渐升高/降低", MusicPlaySettingCtrl.VolumeFade,
                           () => playCtrl.volumeFadeName)
        ])
    }
    MySimpleListController {
        id: webdavRows
        Component.onCompleted: update_list([
            page.switchRow(WebdavStore, s => s.loadFilelistWhenFirstPlay, "播放前拉取文件列表",
                           "• 一般不需要开启该补丁。\n• 开启后，在第一次播放webdav歌曲之前，会自动拉取一次该webdav的文件列表。\n• 用于尝试解决部分webdav需要先拉取文件列表后才能正常加载播放的问题。\n",
                           s => playCtrl.toggleLoadFilelistWhenFirstPlay())
        ])
    }
    MySimpleListController {
        id: libmpvRows
        Component.onCompleted: update_list([
            page.helpRow("视频MV支持", "当源文件是一个视频时播放视频而不是只有音乐；切换歌曲生效", "视频MV支持",
                         "* 默认开启。当源文件是一个视频时是否播放视频而不是只播放音乐。\n* 如果打开，在播放页面中，当播放视频文件时将会把歌曲图由圆变方，播放视频。\n* 如果关闭，将会仅播放音乐，而不播放视频画面。\n",
                         () => AudioStore.enableMv, on => AudioStore.setEnableMv(on),
                         () => AudioStore.setEnableMv(!AudioStore.enableMv)),
            page.switchRow(AudioStore, s => s.enableAutoBiliMV, "bili歌曲MV", "当歌曲来自bilibili时，播放其MV；切换歌曲生效",
                           s => s.setEnableAutoBiliMV(!s.enableAutoBiliMV)),
            page.switchRow(AudioStore, s => s.enableMVAnime4K, "[Anime4K] 实时画质提升", "显著提升视频画质，显著增加性能消耗~",
                           s => s.setEnableMVAnime4K(!s.enableMVAnime4K)),
            page.choiceRow("[Anime4K] 实时画质提升模式", "", MusicPlaySettingCtrl.Anime4KMode, () => playCtrl.anime4KModeName),
            page.choiceRow("自动进入全屏视频MV", "", MusicPlaySettingCtrl.AutoFullScreen, () => playCtrl.autoFullScreenName),
            MySettingListItemData.make({ title: "均衡器", emphasis: true, rightWidget: arrow,
                                         onTap: () => MyRoute.toNamed("/setting/musicplay/eq") }),
            page.choiceRow("解码-硬件加速", "选择是否启用硬件加速", MusicPlaySettingCtrl.Hwdec, () => playCtrl.hwdecName),
            page.choiceRow("解码-硬件加速-格式", "选择启用硬件加速的文件格式", MusicPlaySettingCtrl.HwdecCodecs,
                           () => playCtrl.hwdecCodecsName),
            page.choiceRow("固定输出采样率", "选择输出采用率", MusicPlaySettingCtrl.AudioSamplerate, () => playCtrl.audioSamplerateName),
            page.choiceRow("无缝切换播放", "", MusicPlaySettingCtrl.GaplessAudio, () => playCtrl.gaplessAudioName),
            page.switchRow(AudioStore, s => s.enableLoudnessEnhancer, "回放增益", "自动平衡不同歌曲之间的音量大小",
                           s => playCtrl.setLoudnessEnhancerTask(!s.enableLoudnessEnhancer)),
            page.helpRow("音调矫正", "", "音调矫正",
                         "* 默认开启。\n* 如果启用，不是正常速度播放时，会自动插入scaletempo2音频滤波器来矫正音调。\n",
                         () => AudioStore.audioPitchCorrection, on => AudioStore.setMpvProperty_AudioPitchCorrection(on), null),
            page.helpRow("音乐独占输出", "独占系统的音频输出", "音乐独占输出",
                         "* 独占系统的音频输出。默认关闭。\n* 只有Tesselo可以输出声音；系统提示、其他App都将无声！\n* 该功能可以充分发挥硬件性能用于播放音乐，让您有更好的体验。\n* 在部分设备（或是缺乏支持的外设）上开启是无效的，因为可能他们根本没有独占的说法，或是还没实现。\n",
                         () => AudioStore.enableAudioExclusive, on => page.switchExclusive(on), null)
        ])
    }

    // A horizontally scrolling row of choice buttons: [{text, selected, tap, name}].
    component ChoiceButtons: Flickable {
        id: choiceFlick
        property var buttons: []
        width: parent ? parent.width : 0
        height: MyScreen.u(200)
        contentWidth: buttonRow.width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        Row {
            id: buttonRow
            height: parent.height
            leftPadding: MyScreen.u(30)
            rightPadding: MyScreen.u(30)
            spacing: MyScreen.u(60)
            Repeater {
                model: choiceFlick.buttons
                MyBtn {
                    required property var modelData
                    objectName: modelData.name
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.text
                    choice: true
                    selected: modelData.selected
                    tap: modelData.tap
                }
            }
        }
    }

    Component {
        id: qualityBlock
        MySettingTitleContentBlock {
            objectName: "qualityBlock"
            title: "音质选择"
            description: playCtrl.qualityDepict
            ChoiceButtons {
                buttons: playCtrl.qualityOptions.map(o => ({ text: o.name, name: "quality" + o.value,
                                                         selected: playCtrl.useAudioQuality === o.value,
                                                         tap: () => playCtrl.setUseAudioQuality(o.value) }))
            }
        }
    }
    Component {
        id: generalList
        MySettingList { objectName: "playGeneralList"; controller: generalRows }
    }
    Component {
        id: webdavBlock
        MySettingTitleContentBlock {
            objectName: "webdavBlock"
            title: "WebDav设置选项"
            MySettingList { objectName: "playWebdavList"; controller: webdavRows; padding: ({ left: 0, top: 0, right: 0, bottom: 0 }) }
        }
    }
    Component {
        id: engineBlock
        MySettingTitleContentBlock {
            objectName: "engineBlock"
            title: "播放组件"
            description: playCtrl.engineDepict
            Column {
                width: parent.width
                MyTextCross {
                    objectName: "restartNotice"
                    visible: playCtrl.needsRestart
                    width: parent.width
                    text: "需要重启App生效"
                    color: "#ffebc2ce"
                    horizontalAlignment: Text.AlignLeft
                }
                ChoiceButtons {
                    buttons: [
                        { text: "Libmpv", name: "engineLibmpv", selected: playCtrl.useAudioLib === 0, tap: () => playCtrl.setUseAudioLib(0) },
                        { text: playCtrl.secondEngineName, name: "engineSecond", selected: playCtrl.useAudioLib === 1,
                          tap: () => playCtrl.setUseAudioLib(1) }
                    ]
                }
            }
        }
    }
    Component {
        id: libmpvBlock
        MySettingTitleContentBlock {
            objectName: "libmpvBlock"
            title: "Libmpv设置选项"
            MySettingList { objectName: "playLibmpvList"; controller: libmpvRows; padding: ({ left: 0, top: 0, right: 0, bottom: 0 }) }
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

    narrowBody: Loader {
        sourceComponent: scrollColumn
        onLoaded: item.blocks = [qualityBlock, generalList, webdavBlock, engineBlock, libmpvBlock]
    }
    wideBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [qualityBlock, generalList, webdavBlock] }
    wideSecondaryBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [engineBlock, libmpvBlock] }
}
