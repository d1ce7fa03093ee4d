import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// The frame of the four lyric style pages: a LyricStylePageCtrl of `kind` and a scrolling column
// of the blocks and settings rows that `items` lists, in order. Every control calls the
// controller, which stores the record at once; every view reads `ctrl.style`, which follows the
// store's notification of the record. With `splitWide`, a wide window shows the blocks in the
// first half and the rows, scrolling by themselves, in the second.
//
// An item: {type, title, field, ...}
//   "note"    a centred text (title)
//   "size"    block with the size editor (LyricSetFontsize); a tap on the value gives the default
//   "step"    block with "subtract", the value ("<prefix><value><suffix>", cut to an integer),
//             "addtion": {step, reset}
//   "offset"  block with the offset editor of "offsetTime"
//   "shadow"  block with the shadow chooser of "textShadowStyle"
//   "align"   block with the switch 居左 / 居中 / 居右
//   "bar"     block with a position bar showing the field's fraction
//   "colour"  settings row with the swatch; {def (the picker's start when none), recent,
//             defaultText (shown for none, with a reset button)}
//   "switch"  settings row with the flag's switch; {infoCross}
MyPageBaseVH {
    id: page
    property int kind: 0
    property var items: []
    property bool splitWide: false
    readonly property alias ctrl: styleCtrl

    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    LyricStylePageCtrl { id: styleCtrl; kind: page.kind }

    readonly property var blockItems: items.filter(i => i.type !== "colour" && i.type !== "switch")
    readonly property var rowItems: items.filter(i => i.type === "colour" || i.type === "switch")

    function pickColour(item) {
        const current = styleCtrl.style[item.field]
        MyPopup.showSelectColor(current !== null && current !== undefined ? current : item.def,
                                c => styleCtrl.setColor(item.field, c), item.recent || [], item.title)
    }
    function resetColour(item) {
        MyPopup.showGetAlert("是否恢复默认字体颜色", {
            onConfirm: dlg => { dlg.close(true); styleCtrl.setColor(item.field, null) }
        })
    }

    // The right side of a colour row: the swatch, or the default text with the reset button.
    Component {
        id: colourRight
        Row {
            id: right
            readonly property var rowItem: parent ? parent.rowItem : null
            readonly property var entry: rowItem ? rowItem.entry : null
            readonly property var colour: entry ? styleCtrl.style[entry.field] : null
            readonly property bool none: colour === null || colour === undefined
            spacing: MyScreen.u(20)
            MySimpleBtn_reflush {
                objectName: "colourReset"
                visible: !!right.entry && right.entry.defaultText !== undefined
                anchors.verticalCenter: parent.verticalCenter
                tap: () => page.resetColour(right.entry)
            }
            MyTextCross {
                objectName: "colourDefault"
                visible: right.none && !!right.entry && right.entry.defaultText !== undefined
                anchors.verticalCenter: parent.verticalCenter
                text: right.entry && right.entry.defaultText !== undefined ? right.entry.defaultText : ""
            }
            MySvg {
                objectName: "colourSwatch"
                visible: !right.none || !right.entry || right.entry.defaultText === undefined
                anchors.verticalCenter: parent.verticalCenter
                name: "textSize"
                size: 90
                color: right.none ? (right.entry ? right.entry.def : "#ffa3b4ce") : right.colour
            }
        }
    }

    // A settings row of a colour or a flag.
    function rowOf(item) {
        if (item.type === "switch")
            return MySettingListItemData.buildSwitchBoolGetBuilder(styleCtrl, c => c.style[item.field] === true, item.title,
                                                                   c => c.toggle(item.field), { infoCross: item.infoCross })
        const row = MySettingListItemData.make({ title: item.title, emphasis: true, rightWidget: colourRight,
                                                 onTap: () => page.pickColour(item) })
        row.entry = item
        return row
    }

    Component {
        id: block
        Loader {
            id: blockLoader
            property var entry
            width: parent ? parent.width : 0
            sourceComponent: !entry ? null : entry.type === "note" ? noteView
                                               : entry.type === "colour" || entry.type === "switch" ? rowView : titled
            Component {
                id: noteView
                MyTextCross {
                    width: blockLoader.width
                    topPadding: MyScreen.u(30)
                    bottomPadding: MyScreen.u(30)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: blockLoader.entry.title
                }
            }
            Component {
                id: rowView
                MySettingList {
                    objectName: "styleRow_" + blockLoader.entry.field
                    width: blockLoader.width
                    controller: MySimpleListController {
                        Component.onCompleted: update_list([page.rowOf(blockLoader.entry)])
                    }
                }
            }
            Component {
                id: titled
                MySettingTitleContentBlock {
                    objectName: "styleBlock_" + blockLoader.entry.field
                    title: blockLoader.entry.title
                    Loader {
                        width: parent.width
                        sourceComponent: ({ size: sizeView, step: stepView, offset: offsetView, shadow: shadowView,
                                            align: alignView, bar: barView })[blockLoader.entry.type]
                    }
                }
            }
            Component {
                id: sizeView
                LyricSetFontsize {
                    value: styleCtrl.style[blockLoader.entry.field] || 0
                    change: v => styleCtrl.number(blockLoader.entry.field, v)
                }
            }
            Component {
                id: stepView
                Item {
                    objectName: "stepRow"
                    height: MyScreen.u(200)
                    readonly property real value: styleCtrl.style[blockLoader.entry.field] || 0
                    Row {
                        anchors.centerIn: parent
                        spacing: MyScreen.u(50)
                        MyBtn { objectName: "stepMinus"; anchors.verticalCenter: parent.verticalCenter; svgName: "subtract"; shadow: false
                                tap: () => styleCtrl.number(blockLoader.entry.field, parent.parent.value - blockLoader.entry.step) }
                        MyBtn { objectName: "stepValue"; anchors.verticalCenter: parent.verticalCenter
                                text: (blockLoader.entry.prefix || "") + Math.trunc(parent.parent.value) + (blockLoader.entry.suffix || "")
                                tap: () => styleCtrl.number(blockLoader.entry.field, blockLoader.entry.reset) }
                        MyBtn { objectName: "stepPlus"; anchors.verticalCenter: parent.verticalCenter; svgName: "addtion"; shadow: false
                                tap: () => styleCtrl.number(blockLoader.entry.field, parent.parent.value + blockLoader.entry.step) }
                    }
                }
            }
            Component {
                id: offsetView
                LyricSetOffsetTime {
                    value: styleCtrl.style.offsetTime || 0
                    change: v => styleCtrl.number("offsetTime", v)
                }
            }
            Component {
                id: shadowView
                MyTextShadowStyleChooser {
                    width: parent ? parent.width : 0
                    value: styleCtrl.style.textShadowStyle || 1
                    setter: code => styleCtrl.setCode("textShadowStyle", code)
                }
            }
            Component {
                id: alignView
                MySwitchText {
                    objectName: "alignSwitch"
                    values: [1, 2, 3]
                    texts: ["居左", "居中", "居右"]
                    value: styleCtrl.style[blockLoader.entry.field] || 2
                    change: v => styleCtrl.setCode(blockLoader.entry.field, v)
                }
            }
            Component {
                id: barView
                MyProgressBase {
                    objectName: "positionBar"
                    tap: (fx, fy, dragging) => styleCtrl.setFraction(blockLoader.entry.field, fx)
                    MyProgressBar {
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                        length: (styleCtrl.style, styleCtrl.fraction(blockLoader.entry.field))
                    }
                }
            }
        }
    }

    // A column that always scrolls, with a bounce at its ends.
    component ScrollColumn: Flickable {
        id: flick
        property var rows: []
        contentHeight: column.height
        boundsBehavior: Flickable.DragAndOvershootBounds
        flickableDirection: Flickable.VerticalFlick
        clip: true
        Column {
            id: column
            width: flick.width
            Repeater {
                model: flick.rows
                Loader {
                    required property var modelData
                    width: column.width
                    sourceComponent: block
                    onLoaded: item.entry = modelData
                }
            }
        }
    }

    narrowBody: ScrollColumn { rows: page.items }
    wideBody: ScrollColumn { rows: page.splitWide ? page.blockItems : page.items }
    wideSecondaryBody: page.splitWide ? secondary : null
    Component { id: secondary; ScrollColumn { rows: page.rowItems } }
}
