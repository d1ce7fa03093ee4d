import QtQuick
import Qt5Compat.GraphicalEffects
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The message list in the overlay (MsgStore). Closed: a tab on the left or right window edge with
// the number of messages and the first one's picture, which opens the panel; the tab can be
// dragged up and down and to the other edge. Open: a panel over the whole window that blurs the
// page beneath (a Gaussian blur of 5, drawn at half size and only redrawn when that page changes)
// under the theme's background colour at 50%, with the count, the clear button and one button per
// message; a tap outside the buttons closes it.
Item {
    id: list
    objectName: "msgList"
    // The page area the panel blurs (set by the overlay layer).
    property Item beneath: null
    readonly property var theme: ThemeStore.mytheme
    readonly property bool shown: MsgStore.listVisible && MsgStore.count > 0
    visible: shown

    // ---- the open panel
    Item {
        id: panel
        objectName: "msgPanel"
        anchors.fill: parent
        visible: list.shown && MsgStore.spread

        ShaderEffectSource {
            id: beneathTexture
            anchors.fill: parent
            sourceItem: panel.visible ? list.beneath : null
            sourceRect: list.beneath ? Qt.rect(list.x - list.beneath.x, list.y - list.beneath.y, width, height) : Qt.rect(0, 0, 0, 0)
            textureSize: Qt.size(Math.max(1, width / 2), Math.max(1, height / 2))
            visible: false
            live: true
        }
        // The blur is a shader effect, which the software renderer does not draw; and making one
        // makes an OpenGL context to learn the driver's limits, loading the whole driver (with
        // LLVM, over 100 MB) into a program that draws in software. So it is made only while the
        // panel shows in a window that draws through a graphics API.
        Loader {
            anchors.fill: parent
            active: panel.visible && !!list.beneath && GraphicsInfo.api !== GraphicsInfo.Software
            sourceComponent: GaussianBlur {
                source: beneathTexture
                radius: 8
                samples: 17
                deviation: 2.5
            }
        }
        Rectangle {
            anchors.fill: parent
            color: list.theme.backgroundColor
            opacity: 0.5
        }
        TapHandler { onTapped: MsgStore.spreadClose() }

        Column {
            anchors.fill: parent
            Item { width: 1; height: (panel.height - MyScreen.u(200)) / 4 }
            Row {
                width: panel.width
                height: MyScreen.u(200)
                spacing: (width - countText.width - clearBtn.width) / 3
                leftPadding: spacing
                MyTextMain {
                    id: countText
                    objectName: "msgCount"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, panel.width / 2)
                    text: " " + MsgStore.count + " " + MyViewStr.texts.tip_msg_num
                    maxLines: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                }
                MyBtn {
                    id: clearBtn
                    objectName: "msgClear"
                    anchors.verticalCenter: parent.verticalCenter
                    svgName: "cancelAll"
                    text: MyViewStr.texts.btn_msgClear
                    tap: () => MsgStore.clear()
                }
            }
            ListView {
                objectName: "msgRows"
                width: panel.width
                height: (panel.height - MyScreen.u(200)) / 2
                model: MsgStore.messages
                topMargin: MyScreen.u(75)
                bottomMargin: MyScreen.u(75)
                boundsBehavior: Flickable.DragAndOvershootBounds
                clip: true
                delegate: Item {
                    required property int msgId
                    required property string svg
                    required property string label
                    width: ListView.view.width
                    height: MyScreen.u(125)
                    MyBtn {
                        anchors.centerIn: parent
                        svgName: parent.svg
                        text: parent.label
                        selected: true
                        tap: () => MsgStore.tap(parent.msgId)
                    }
                }
            }
        }
    }

    // ---- the closed tab
    Item {
        id: tabArea
        anchors.fill: parent
        visible: list.shown && !MsgStore.spread

        Rectangle {
            id: tab
            objectName: "msgTab"
            readonly property bool atRight: MsgStore.tabOnRight
            // Gone from its place while dragged (it keeps the drag, so it is only transparent).
            opacity: drag.active ? 0 : 1
            height: MyScreen.u(120)
            width: pill.width + 2 * MyScreen.u(10)
            x: atRight ? tabArea.width - width : 0
            y: MsgStore.tabTop
            color: list.theme.appbarBackgroundColor
            radius: MyScreen.u(50)
            // Only the corners facing the window's interior are round.
            Rectangle {
                width: parent.radius; height: parent.height
                x: tab.atRight ? parent.width - width : 0
                color: parent.color
            }

            Rectangle {
                id: pill
                anchors.centerIn: parent
                height: parent.height - 2 * MyScreen.u(10)
                width: pillRow.implicitWidth + 2 * MyScreen.u(10)
                radius: MyScreen.u(50)
                color: list.theme.hasAppbarBackgroundColorCross ? list.theme.appbarBackgroundColorCross : "transparent"
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    MyTextCross {
                        objectName: "msgTabCount"
                        anchors.verticalCenter: parent.verticalCenter
                        text: MsgStore.count
                        fontSize: 36
                        maxLines: 1
                        horizontalAlignment: Text.AlignHCenter
                    }
                    MyBtn {
                        objectName: "msgTabOpen"
                        anchors.verticalCenter: parent.verticalCenter
                        size: 100
                        svgName: MsgStore.firstSvg
                        shadow: false
                        tap: () => MsgStore.spreadOpen()
                    }
                }
            }

            DragHandler {
                id: drag
                target: null
                property point grab
                onActiveChanged: {
                    if (active) {
                        grab = Qt.point(centroid.pressPosition.x, centroid.pressPosition.y)
                        return
                    }
                    // Every release ends the drag; where the carried view's corner is decides.
                    MsgStore.releaseTab(carried.x, carried.y, tabArea.width, tabArea.height, 0)
                }
            }
        }

        // What the pointer carries while the tab is dragged: the first message's picture.
        MySvg {
            id: carried
            visible: drag.active
            name: MsgStore.firstSvg
            size: 100
            color: list.theme.btnSimpleContentColor
            x: drag.active ? tab.x + drag.centroid.position.x - drag.grab.x : 0
            y: drag.active ? tab.y + drag.centroid.position.y - drag.grab.y : 0
        }
    }
}
