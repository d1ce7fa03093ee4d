import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "导入多个Bili歌曲": the row "按音源去重", one row per line's id (its title
// and author once read, else the id; the chosen parts as "[1, 3]"; "n/m" parts; "pointRight" when
// read, "refresh" otherwise; the row being read marked), and " 返回 ", " 暂停 "/" 继续 " and
// " 导入 " (返回 and 导入 wait while a pass runs). A tap on a read row or on its arrow opens its
// parts, the chosen ones ticked. The rules are BiliMultiImportCtrl's.
//
// Properties: importer (the BiliMultiImportCtrl), sheet (set by the sheet frame).
Item {
    id: root
    objectName: "biliMultiImportSheet"
    property var sheet: null
    property var importer: null

    Component.onCompleted: importer.start()
    // A tap on a row, as on its arrow.
    Connections {
        target: root.importer
        function onPartsAsked(index) { root.openParts(index) }
    }

    function openParts(index) {
        const parts = importer.openParts(index)
        if (!parts)
            return
        MyPopup.showBottomSheet(partsSheet, importer.titleOf(index), { sizeBuilder: MyPopup.bottomSheetMaxSize })
    }
    Component {
        id: partsSheet
        Item {
            id: partsRoot
            property var sheet: null
            Column {
                anchors.fill: parent
                BiliItemList {
                    width: parent.width
                    height: parent.height - partButtons.height
                    ctrl: root.importer.openedParts
                }
                Row {
                    id: partButtons
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: MyScreen.u(80)
                    bottomPadding: MyScreen.u(40)
                    MyBtn { text: " 取消 "; tap: () => partsRoot.sheet.close() }
                    MyBtn { text: " 确定 "; selected: true; tap: () => { root.importer.confirmParts(); partsRoot.sheet.close() } }
                }
            }
        }
    }

    Column {
        anchors.fill: parent
        BiliSwitchRow { id: dedupRow; title: "按音源去重"; value: root.importer.dedup; change: v => root.importer.dedup = v }
        MyListWidget {
            id: list
            width: parent.width
            height: parent.height - dedupRow.height - buttons.height
            controller: root.importer.list
            empty: Component { MyTextCross { text: "空空如也~"; horizontalAlignment: Text.AlignHCenter } }
            itemInfo: Component {
                Column {
                    property var item
                    property int index
                    x: MyScreen.u(30)
                    spacing: MyScreen.u(10)
                    MyTextMain {
                        width: parent.width - MyScreen.u(30)
                        text: (root.importer.revision, root.importer.mainLine(index))
                        color: index === root.importer.currentIndex ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                        horizontalAlignment: Text.AlignLeft
                        maxLines: 1
                        elide: Text.ElideRight
                    }
                    MyTextCross {
                        width: parent.width - MyScreen.u(30)
                        text: (root.importer.revision, root.importer.chosenLine(index))
                        horizontalAlignment: Text.AlignLeft
                        maxLines: 1
                    }
                }
            }
            itemTags: Component {
                MyTag {
                    property var item
                    property int index
                    readonly property string tag: (root.importer.revision, root.importer.countTag(index))
                    visible: tag !== ""
                    leadSvg: "music"
                    text: tag
                }
            }
            itemActions: Component {
                Item {
                    property var item
                    property int index
                    width: MyScreen.u(100)
                    height: MyScreen.u(100)
                    MyBtn {
                        anchors.centerIn: parent
                        shadow: false
                        size: 90
                        svgName: (root.importer.revision, root.importer.countTag(parent.index) !== "") ? "pointRight" : "refresh"
                        tap: () => root.openParts(parent.index)
                    }
                }
            }
        }
        Row {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScreen.u(60)
            topPadding: MyScreen.u(20)
            bottomPadding: MyScreen.u(40)
            MyBtn {
                objectName: "biliMultiBack"
                text: " 返回 "
                tap: () => { if (!root.importer.loading) root.sheet.close(false) }
            }
            MyBtn {
                objectName: "biliMultiToggle"
                text: root.importer.state === 0 ? " 暂停 " : " 继续 "
                tap: () => root.importer.toggle()
            }
            MyBtn {
                objectName: "biliMultiImport"
                text: " 导入 "
                selected: true
                tap: () => { if (!root.importer.loading) { root.importer.importChosen(); root.sheet.close(root.importer.result) } }
            }
        }
    }
}
