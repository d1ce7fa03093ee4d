import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/ui/windowPadding": the interface scale (50 % to 150 %) and the four window margins
// (0 % to 40 %) of the theme store, each moved one hundredth per tap (WindowPaddingCtrl counts in
// whole hundredths), the value button resetting it. Narrow: one scrolling column; wide: the
// warning and the scale beside the margins.
MyPageBaseVH {
    id: page
    objectName: "windowPaddingPage"
    title: "缩放与屏幕边距"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    WindowPaddingCtrl { id: ctrl }

    // A row of minus, the value (a tap resets it) and plus.
    component StepRow: Row {
        id: row
        property var step: null    // function(delta)
        property var reset: null   // function()
        property string key
        property string label      // the value as a whole percentage
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        height: MyScreen.u(200)
        spacing: MyScreen.u(50)
        MyBtn {
            objectName: row.key + "Minus"
            anchors.verticalCenter: parent.verticalCenter
            svgName: "subtract"; shadow: false
            tap: () => row.step(-1)
        }
        MyBtn {
            objectName: row.key + "Value"
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            tap: () => row.reset()
        }
        MyBtn {
            objectName: row.key + "Plus"
            anchors.verticalCenter: parent.verticalCenter
            svgName: "addtion"; shadow: false
            tap: () => row.step(1)
        }
    }

    Component {
        id: warning
        Item {
            implicitHeight: text.implicitHeight + MyScreen.u(100)
            MyTextCross {
                id: text
                x: MyScreen.u(50); y: MyScreen.u(50)
                width: parent.width - MyScreen.u(100)
                horizontalAlignment: Text.AlignLeft
                text: "• 请注意！本页面的功能都是比较危险的操作！\n• 如果调的太大或太小，可能会导致无法正常显示。\n• 如果您需要恢复，但app已经无法操作，可在系统设置中清除Tesselo的数据，或是直接卸载重装。\n"
            }
        }
    }
    Component {
        id: scaleBlock
        MySettingTitleContentBlock {
            title: "缩放"
            Item {
                width: parent.width
                height: steps.height
                StepRow {
                    id: steps
                    key: "scale"
                    label: ctrl.percentText(ThemeStore.windowScan)
                    step: d => ctrl.scaleStep(d)
                    reset: () => ctrl.scaleReset()
                }
            }
        }
    }
    Component {
        id: marginBlocks
        Column {
            Repeater {
                model: [["屏幕上边距", "top"], ["屏幕下边距", "bottom"], ["屏幕左边距", "left"], ["屏幕右边距", "right"]]
                MySettingTitleContentBlock {
                    required property var modelData
                    width: parent.width
                    title: modelData[0]
                    Item {
                        width: parent.width
                        height: steps.height
                        StepRow {
                            id: steps
                            key: modelData[1]
                            label: (ThemeStore.windowPadding, ctrl.percentText(ctrl.padding(modelData[1])))
                            step: d => ctrl.paddingStep(modelData[1], d)
                            reset: () => ctrl.paddingReset(modelData[1])
                        }
                    }
                }
            }
        }
    }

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

    narrowBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [warning, scaleBlock, marginBlocks] }
    wideBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [warning, scaleBlock] }
    wideSecondaryBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [marginBlocks] }
}
