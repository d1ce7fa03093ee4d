import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The now-playing page's more panel (tab 0): from top to bottom the facts of the playing audio,
// the volume row, the sleep timer and keep-screen-on, speed and pitch, the seek-step row and,
// with libmpv, the audio track and output device. The texts and actions are MoreBtnWarpCtrl's;
// the player, the audio store and the settings store clamp and keep the values.
//
// The page sizes it by anchors or width/height and passes: tabIndex (int, this tab's index, 0)
// and isColumn (bool, true while the page's layout is portrait: view width ÷ view height below
// 1.0).
Item {
    id: more
    objectName: "MoreBtnWarp"
    property int tabIndex: 0
    property bool isColumn: false
    readonly property alias ctrl: ctrl

    MoreBtnWarpCtrl { id: ctrl }
    Component.onCompleted: ctrl.flushWakelock()

    function u(n) { return MyScreen.u(n) }

    Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.DragAndOvershootBounds
        flickableDirection: Flickable.VerticalFlick

        Column {
            id: column
            x: more.u(50)
            width: scroller.width - 2 * more.u(50)
            topPadding: more.u(50)
            bottomPadding: more.u(50)
            spacing: more.u(50)

            // ---- the facts of the playing audio
            MySettingContentBlock {
                objectName: "moreFacts"
                visible: ctrl.hasFacts
                margin: 0
                color: {
                    const c = MyKitTheme.theme.contentDecoration.blockBackgroundColor
                    return Qt.rgba(c.r, c.g, c.b, 0.7)
                }
                Column {
                    width: parent.width
                    spacing: more.u(50)
                    MyTextMain {
                        objectName: "moreFactsFormat"
                        width: parent.width
                        text: ctrl.factsFormat
                        maxLines: 1
                        horizontalAlignment: Text.AlignLeft
                    }
                    MyTextMain {
                        objectName: "moreFactsChannels"
                        width: parent.width
                        text: ctrl.factsChannels
                        maxLines: 1
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }

            // ---- volume
            Item {
                objectName: "moreVolumeRow"
                width: column.width
                height: more.u(150)
                MyBtn {
                    id: muteBtn
                    objectName: "moreMute"
                    anchors.verticalCenter: parent.verticalCenter
                    svgName: ctrl.volume > 0 ? "volume" : "volume_zero"
                    selected: ctrl.volume > 0
                    tap: () => ctrl.toggleMute()
                }
                MyBtn {
                    id: volDown
                    objectName: "moreVolumeDown"
                    anchors.verticalCenter: parent.verticalCenter
                    x: muteBtn.width + more.u(50)
                    svgName: "subtract"
                    shadow: false
                    tap: () => ctrl.shiftVolume(-0.1)
                }
                MyProgressBase {
                    objectName: "moreVolumeBar"
                    anchors.verticalCenter: parent.verticalCenter
                    x: volDown.x + volDown.width
                    width: volUp.x - x
                    tap: (fx, fy, dragging) => ctrl.setVolume(fx)
                    MyProgressBar { length: ctrl.volume }
                }
                MyBtn {
                    id: volUp
                    objectName: "moreVolumeUp"
                    anchors.verticalCenter: parent.verticalCenter
                    x: volTag.x - more.u(20) - width
                    svgName: "addtion"
                    shadow: false
                    tap: () => ctrl.shiftVolume(0.1)
                }
                MyTagContent {
                    id: volTag
                    objectName: "moreVolumeTag"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    text: ctrl.volumeText
                    tagWidth: 120
                    fontSize: 40
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: MyPopup.showBottomSheet(volumeSheet, "音量调节")
                    }
                }
            }

            // ---- sleep timer and keep-screen-on
            Row {
                objectName: "moreCtrl1"
                width: column.width
                height: more.u(200)
                spacing: more.u(50)
                readonly property real half: (width - spacing) / 2
                MyBtn {
                    objectName: "moreClocking"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.half
                    svgName: "time"
                    text: "定时停止"
                    tap: () => MyClocking.open()
                }
                MyBtn {
                    objectName: "moreWakelock"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.half
                    svgName: "light"
                    text: "屏幕常亮"
                    selected: ctrl.wakelock
                    tap: () => ctrl.toggleWakelock()
                }
            }

            // ---- speed and pitch (libmpv)
            Row {
                objectName: "moreCtrl2"
                width: column.width
                height: more.u(200)
                spacing: more.u(50)
                readonly property real part: ctrl.isLibmpv ? (width - spacing) / 2 : width
                MyBtn {
                    objectName: "moreSpeed"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.part
                    text: "速度 " + ctrl.speedText
                    tap: () => MyPopup.showBottomSheet(speedSheet, "调整播放速度")
                }
                MyBtn {
                    objectName: "morePitch"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: ctrl.isLibmpv
                    width: parent.part
                    text: "音调 " + ctrl.pitchText
                    tap: () => MyPopup.showBottomSheet(pitchSheet, "调整音调")
                }
            }

            // ---- seek step
            Item {
                objectName: "moreShiftRow"
                width: column.width
                height: more.u(200)
                MyBtn {
                    id: backBtn
                    objectName: "moreSeekBack"
                    anchors.verticalCenter: parent.verticalCenter
                    svgName: "pointDoubleLeft"
                    tap: () => ctrl.seekBack()
                }
                MyBtn {
                    objectName: "moreStep"
                    anchors.verticalCenter: parent.verticalCenter
                    x: backBtn.width + more.u(50)
                    width: fwdBtn.x - more.u(50) - x
                    text: "步长：" + ctrl.stepText + "秒"
                    tap: () => MyPopup.showBottomSheet(stepSheet, "调整 前进/后退 步长")
                }
                MyBtn {
                    id: fwdBtn
                    objectName: "moreSeekForward"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    svgName: "pointDoubleRight"
                    tap: () => ctrl.seekForward()
                }
            }

            // ---- audio track and output device (libmpv)
            Row {
                objectName: "moreMediaKit"
                visible: ctrl.isLibmpv
                width: column.width
                height: more.u(200)
                spacing: more.u(50)
                readonly property real half: (width - spacing) / 2
                Item {
                    width: parent.half
                    height: parent.height
                    MyBtn {
                        objectName: "moreTrack"
                        anchors.centerIn: parent
                        width: parent.width
                        visible: ctrl.trackText !== ""
                        text: ctrl.trackText
                        tap: () => more.openTracks()
                    }
                }
                Item {
                    width: parent.half
                    height: parent.height
                    MyBtn {
                        objectName: "moreDevice"
                        anchors.centerIn: parent
                        width: parent.width
                        visible: ctrl.deviceText !== ""
                        text: ctrl.deviceText
                        tap: () => more.openDevices()
                    }
                }
            }
        }
    }

    function openTracks() {
        const rows = ctrl.trackRows.map(r => MySettingListItemData.make({
            title: r.title, infoCross: r.infoCross, emphasis: r.current,
            onTap: () => { ctrl.chooseTrack(r.id); MyRoute.back() }
        }))
        MyPopup.showSelect("分轨选择", { data: rows })
    }
    function openDevices() {
        const rows = ctrl.deviceRows
        if (rows.length === 0)
            return
        MyPopup.showSimpleSelect(rows, ctrl.deviceName, "输出设备")
            .then(item => { if (item) ctrl.chooseDevice(item.value) })
    }

    // ---- the sheets -------------------------------------------------------------------------

    Component {
        id: volumeSheet
        MyScrollView {
            objectName: "moreVolumeSheet"
            horizontal: true
            height: more.u(200)
            spacing: more.u(50)
            MyBtn { svgName: "subtract"; shadow: false; tap: () => ctrl.shiftVolume(-0.05) }
            MyBtn { svgName: "subtract_circle"; shadow: false; tap: () => ctrl.shiftVolume(-0.01) }
            MyBtn { svgName: "volume"; text: String(Math.trunc(ctrl.volume * 100)); tap: () => ctrl.setVolume(1) }
            MyBtn { svgName: "add_circle"; shadow: false; tap: () => ctrl.shiftVolume(0.01) }
            MyBtn { svgName: "addtion"; shadow: false; tap: () => ctrl.shiftVolume(0.05) }
        }
    }
    Component {
        id: speedSheet
        MyScrollView {
            objectName: "moreSpeedSheet"
            horizontal: true
            height: more.u(200)
            spacing: more.u(50)
            MyBtn { svgName: "subtract"; shadow: false; tap: () => ctrl.shiftSpeed(-0.25) }
            MyBtn { svgName: "subtract_circle"; shadow: false; tap: () => ctrl.shiftSpeed(-0.01) }
            MyBtn { svgName: "rate"; text: ctrl.speedText; tap: () => ctrl.setSpeed(1) }
            MyBtn { svgName: "add_circle"; shadow: false; tap: () => ctrl.shiftSpeed(0.01) }
            MyBtn { svgName: "addtion"; shadow: false; tap: () => ctrl.shiftSpeed(0.25) }
        }
    }
    Component {
        id: pitchSheet
        Column {
            objectName: "morePitchSheet"
            MyScrollView {
                width: parent.width
                horizontal: true
                height: more.u(200)
                padding: more.u(50)
                spacing: more.u(50)
                MyBtn { svgName: "subtract"; shadow: false; tap: () => ctrl.shiftPitch(-0.05) }
                MyBtn { svgName: "subtract_circle"; shadow: false; tap: () => ctrl.shiftPitch(-0.01) }
                MyBtn { text: ctrl.pitchText; tap: () => ctrl.setPitch(1) }
                MyBtn { svgName: "add_circle"; shadow: false; tap: () => ctrl.shiftPitch(0.01) }
                MyBtn { svgName: "addtion"; shadow: false; tap: () => ctrl.shiftPitch(0.05) }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                height: more.u(200)
                spacing: more.u(50)
                MyBtn { anchors.verticalCenter: parent.verticalCenter; text: " 绿巨人 "; tap: () => ctrl.setPitch(0.5) }
                MyBtn { anchors.verticalCenter: parent.verticalCenter; text: " 小黄人 "; tap: () => ctrl.setPitch(1.5) }
            }
        }
    }
    Component {
        id: stepSheet
        MyCtrlBtns {
            objectName: "moreStepSheet"
            value: ctrl.step
            labelFn: v => Number(v).toFixed(1) + " 秒"
            setter: v => v === null ? ctrl.setStep(null) : ctrl.setStep(Math.round(v * 1000) / 1000)
        }
    }
}
