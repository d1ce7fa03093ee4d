import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "音源管理" of the song form: one row per audio source (its value, or a
// dimmed "[空]"; its kind tag; the current one marked), with a check box for removal and arrows to
// move it. A tap on a row makes it the current source and closes the sheet; "添加" appends an
// empty Bili source; "删除" asks, listing each checked source, then removes them (never all:
// "至少需要保留1个"). The rules are SongFormCtrl's.
//
// Properties: form (the SongFormCtrl), sheet (set by the sheet frame).
Item {
    id: root
    objectName: "songSourcesSheet"
    property var sheet: null
    property var form: null
    property var checked: []

    function toggle(i) {
        const c = checked.slice()
        const at = c.indexOf(i)
        if (at >= 0) c.splice(at, 1); else c.push(i)
        checked = c
    }
    function removeChecked() {
        if (checked.length === 0)
            return
        const lines = checked.slice().sort((a, b) => a - b).map(i => form.removeTip(i)).join("\n")
        MyPopup.showGetAlert("删除", { contentStr: lines, onConfirm: dlg => {
            if (form.removeSources(checked))
                checked = []
            dlg.close(true)
        } })
    }

    Column {
        anchors.fill: parent
        spacing: MyScreen.u(20)
        Flickable {
            id: flick
            width: parent.width
            height: parent.height - buttons.height - parent.spacing
            contentHeight: rows.implicitHeight
            clip: true
            Column {
                id: rows
                width: flick.width
                Repeater {
                    model: root.form ? root.form.sources : []
                    Item {
                        objectName: "songSourceRow"
                        width: rows.width
                        height: MyScreen.u(150)
                        Rectangle {
                            anchors.fill: parent
                            color: modelData.current ? ThemeStore.mytheme.primaryColor : "transparent"
                            opacity: 0.15
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                root.form.selectSource(index)
                                if (root.sheet) root.sheet.close(index)
                            }
                        }
                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: MyScreen.u(30)
                            anchors.rightMargin: MyScreen.u(30)
                            spacing: MyScreen.u(20)
                            MySwitchBool {
                                anchors.verticalCenter: parent.verticalCenter
                                value: root.checked.indexOf(index) >= 0
                                change: v => root.toggle(index)
                            }
                            MyTextMain {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - MyScreen.u(560)
                                text: modelData.value === "" ? "[空]" : modelData.value
                                opacity: modelData.value === "" ? 0.5 : 1
                                maxLines: 1
                                elide: Text.ElideMiddle
                            }
                            MyTag {
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.tag
                                visible: modelData.tag !== ""
                            }
                            MyBtn {
                                anchors.verticalCenter: parent.verticalCenter
                                svgName: "upload"
                                shadow: false
                                size: 90
                                tap: () => root.form.moveSource(index, index - 1)
                            }
                            MyBtn {
                                anchors.verticalCenter: parent.verticalCenter
                                svgName: "download"
                                shadow: false
                                size: 90
                                tap: () => root.form.moveSource(index, index + 1)
                            }
                        }
                    }
                }
            }
        }
        Row {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScreen.u(60)
            bottomPadding: MyScreen.u(40)
            MyBtn { objectName: "songSourceAdd"; text: " 添加 "; tap: () => root.form.addSource() }
            MyBtn { objectName: "songSourceRemove"; text: " 删除 "; tap: () => root.removeChecked() }
            MyBtn { objectName: "songSourceClose"; text: " 关闭 "; selected: true; tap: () => { if (root.sheet) root.sheet.close(root.form.srcIndex) } }
        }
    }
}
