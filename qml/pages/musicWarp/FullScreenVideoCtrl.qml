import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The control overlay of the full-screen video: the top bar (leave, the song's name and artist,
// the immersion button), the gesture area with, while "显示更多操作" is on, the frame-step block
// beside or below it, and the bottom bar (progress; the "更多" sheet, previous, play/pause, next,
// leave). Bars are black at half opacity with curved corners.
Item {
    id: overlay
    objectName: "videoCtrlPopup"
    readonly property bool playing: AudioStore.player.state === 1

    Column {
        anchors.fill: parent

        // ---- top bar
        Item {
            width: parent.width
            height: MyScreen.u(210)
            Rectangle {
                objectName: "videoTopBar"
                anchors.fill: parent
                anchors.leftMargin: MyScreen.u(30)
                anchors.rightMargin: MyScreen.u(30)
                anchors.topMargin: MyScreen.u(10)
                radius: MyScreen.u(50)
                color: Qt.rgba(0, 0, 0, 0.5)
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: MyScreen.u(20)
                    anchors.rightMargin: MyScreen.u(20)
                    MyBtn {
                        id: downBtn
                        objectName: "videoLeave"
                        anchors.verticalCenter: parent.verticalCenter
                        svgImg: "down"
                        shadow: false
                        contentColor: "white"   // over the dark bars in every theme
                        tap: () => MyRoute.back()
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - downBtn.width - immersionBtn.width
                        spacing: MyScreen.u(10)
                        MyTextMain {
                            objectName: "videoSongName"
                            width: parent.width
                            text: PlaylistStore.ssongName !== "" ? PlaylistStore.ssongName : MyViewStr.texts.songInfo_name_default
                            color: "white"
                            maxLines: 1
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                        }
                        MyTextCross {
                            objectName: "videoSongArtist"
                            width: parent.width
                            text: PlaylistStore.ssongArtist !== "" ? PlaylistStore.ssongArtist : MyViewStr.texts.songInfo_artist_default
                            color: "#ddffffff"
                            maxLines: 1
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                    MyBtn {
                        id: immersionBtn
                        objectName: "videoImmersion"
                        anchors.verticalCenter: parent.verticalCenter
                        svgName: SettingStore.immersionModel ? "star2_l" : "star2_d"
                        shadow: false
                        contentColor: "white"   // over the dark bars in every theme
                        tap: () => SettingStore.toggleImmersionModel()
                    }
                }
            }
        }

        // ---- middle: the gesture area and the frame-step block
        MyAdaptiveVHLayout {
            id: middle
            width: parent.width
            height: parent.height - MyScreen.u(210) - MyScreen.u(220)
            animations: false
            narrowBody: Component {
                Column {
                    GestureArea {
                        width: parent.width
                        height: FullScreenVideoState.isShowMoreBtn ? parent.height / 2 : parent.height
                    }
                    FrameStepBlock {
                        width: parent.width
                        height: parent.height / 2
                        visible: FullScreenVideoState.isShowMoreBtn
                    }
                }
            }
            wideBody: Component {
                Row {
                    GestureArea {
                        width: FullScreenVideoState.isShowMoreBtn ? parent.width * 3 / 5 : parent.width
                        height: parent.height
                    }
                    FrameStepBlock {
                        width: parent.width * 2 / 5
                        height: parent.height
                        visible: FullScreenVideoState.isShowMoreBtn
                    }
                }
            }
        }

        // ---- bottom bar
        Item {
            width: parent.width
            height: MyScreen.u(220)
            Rectangle {
                objectName: "videoBottomBar"
                anchors.fill: parent
                anchors.leftMargin: MyScreen.u(30)
                anchors.rightMargin: MyScreen.u(30)
                anchors.bottomMargin: MyScreen.u(20)
                radius: MyScreen.u(50)
                color: Qt.rgba(0, 0, 0, 0.5)
                Column {
                    anchors.fill: parent
                    Item {
                        width: parent.width
                        height: parent.height / 2
                        AudioProgress {
                            objectName: "videoProgress"
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Item {
                        width: parent.width
                        height: parent.height / 2
                        MyBtn {
                            objectName: "videoMore"
                            anchors.left: parent.left
                            anchors.leftMargin: MyScreen.u(20)
                            anchors.verticalCenter: parent.verticalCenter
                            size: 90
                            svgName: "menu"
                            shadow: false
                            contentColor: "white"   // over the dark bars in every theme
                            tap: () => more.show()
                        }
                        Row {
                            anchors.centerIn: parent
                            spacing: MyScreen.u(30)
                            MyBtn {
                                objectName: "videoPrev"
                                size: 90
                                svgName: "previousPoint"
                                shadow: false
                                contentColor: "white"   // over the dark bars in every theme
                                tap: () => PlaylistStore.prev_click()
                            }
                            MyBtn {
                                objectName: "videoPlay"
                                size: 90
                                svgName: overlay.playing ? "stopMedia" : "playMedia"
                                shadow: false
                                contentColor: "white"   // over the dark bars in every theme
                                tap: () => AudioStore.player.playOrPauseClick()
                            }
                            MyBtn {
                                objectName: "videoNext"
                                size: 90
                                svgName: "nextPoint"
                                shadow: false
                                contentColor: "white"   // over the dark bars in every theme
                                tap: () => PlaylistStore.next_click(true)
                            }
                        }
                        MyBtn {
                            objectName: "videoExpand"
                            anchors.right: parent.right
                            anchors.rightMargin: MyScreen.u(20)
                            anchors.verticalCenter: parent.verticalCenter
                            size: 90
                            svgName: "expand"
                            shadow: false
                            contentColor: "white"   // over the dark bars in every theme
                            tap: () => MyRoute.back()
                        }
                    }
                }
            }
        }
    }

    VideoMoreSheet { id: more }

    // ---- the gesture area: a tap plays or pauses (without the fade), a long press plays at three
    // times the speed until it ends; double taps and horizontal drags are taken and do nothing.
    // The press lives in this overlay: while it lasts the overlay is held shown (it would hide 3 s
    // after it was last shown and end the press with it).
    component GestureArea: Item {
        id: gestures
        objectName: "videoGestureArea"
        VideoSpeedPress {
            id: speedPress
            player: AudioStore.player
            onPressingChanged: FullScreenVideoState.setHeld(pressing)
        }
        Component.onDestruction: if (speedPress.pressing) FullScreenVideoState.setHeld(false)
        Timer {
            id: singleTap
            interval: 300
            onTriggered: FullScreenVideoState.tapPlayOrPause()
        }
        TapHandler {
            onTapped: (point, button) => {
                if (tapCount === 1)
                    singleTap.restart()
                else
                    singleTap.stop()
            }
            onLongPressed: {
                singleTap.stop()
                speedPress.start()
            }
            onPressedChanged: if (!pressed) speedPress.end()
            onCanceled: speedPress.cancel()
        }
        DragHandler {
            target: null
            yAxis.enabled: false
        }
    }

    // ---- the frame-step block
    component FrameStepBlock: Item {
        Rectangle {
            objectName: "frameStepBlock"
            anchors.fill: parent
            anchors.leftMargin: MyScreen.u(30)
            anchors.rightMargin: MyScreen.u(30)
            anchors.topMargin: MyScreen.u(10)
            anchors.bottomMargin: MyScreen.u(10)
            radius: MyScreen.u(50)
            color: Qt.rgba(0, 0, 0, 0.5)
            clip: true
            Flickable {
                anchors.fill: parent
                contentWidth: steps.width
                contentHeight: Math.max(height, MyScreen.u(200))
                flickableDirection: Flickable.HorizontalAndVerticalFlick
                Row {
                    id: steps
                    height: MyScreen.u(200)
                    y: Math.max(0, (parent.height - height) / 2)
                    leftPadding: MyScreen.u(30)
                    rightPadding: MyScreen.u(30)
                    spacing: MyScreen.u(30)
                    MyBtn {
                        objectName: "frameBack"
                        anchors.verticalCenter: parent.verticalCenter
                        svgName: "pointDoubleLeft"
                        shadow: false
                        contentColor: "white"   // over the dark bars in every theme
                        tap: () => FullScreenVideoState.frameStep(true)
                    }
                    MyBtn {
                        objectName: "framePlay"
                        anchors.verticalCenter: parent.verticalCenter
                        svgName: overlay.playing ? "stopMedia" : "playMedia"
                        text: "逐帧播放"
                        selected: true
                        tap: () => AudioStore.player.playOrPauseClick()
                    }
                    MyBtn {
                        objectName: "frameForward"
                        anchors.verticalCenter: parent.verticalCenter
                        svgName: "pointDoubleRight"
                        shadow: false
                        contentColor: "white"   // over the dark bars in every theme
                        tap: () => FullScreenVideoState.frameStep(false)
                    }
                }
            }
        }
    }
}
