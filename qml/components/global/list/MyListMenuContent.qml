import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of a list's "更多" sheet: the sheet's title over a settings list of the list's menu
// rows (its store's menuController). A row's tap runs it (rows close the sheet themselves); the
// jump strip ("滚动到") shows its targets as raised number buttons, two shares of the row wide,
// scrolling sideways with a bounce.
Item {
    id: content
    objectName: "myListMenu"
    property var sheet: null
    property var list: null
    readonly property var menu: list && list.store ? list.store.menuController : null

    MySimpleListController { id: rows }

    Component.onCompleted: {
        const built = []
        for (let i = 0; i < content.menu.count; ++i) {
            const r = content.menu.rowAt(i)
            const at = i
            const row = MySettingListItemData.make({
                leaderSvgName: r.svgName,
                leaderSvgImg: r.svgImg,
                title: r.title,
                infoCross: r.subtitle,
                emphasis: r.emphasis,
                rightWidget: r.rowId === "jump" ? jumpStrip : (r.rightText !== "" ? rightText : (r.pointRight ? pointRight : null)),
                onTap: r.hasTap ? (controller, item, index) => content.menu.tap(at) : null
            })
            row.rowId = r.rowId
            row.at = at
            row.targets = r.jumpTargets
            row.rightText = r.rightText
            built.push(row)
        }
        rows.update_list(built)
    }

    Component { id: pointRight; MySimpleBtn_pointRight {} }
    // A row's current value at its right end (the bound lyric of a song's menu).
    Component {
        id: rightText
        MyTextCross {
            objectName: "menuRightText"
            readonly property var row: parent ? parent.rowItem : null
            width: Math.min(implicitWidth, content.width / 3)
            text: row ? row.rightText : ""
            maxLines: 1
            elide: Text.ElideMiddle
        }
    }
    Component {
        id: jumpStrip
        ListView {
            objectName: "jumpStrip"
            readonly property var row: parent ? parent.rowItem : null
            readonly property int rowIndex: row ? row.at : -1
            width: content.width * 2 / 3
            height: MyScreen.u(200)
            orientation: ListView.Horizontal
            boundsBehavior: Flickable.DragAndOvershootBounds
            clip: true
            model: row ? row.targets : []
            delegate: Item {
                required property var modelData
                objectName: "jump_" + modelData
                width: button.width + MyScreen.u(60)
                height: ListView.view.height
                MyBtn {
                    id: button
                    anchors.centerIn: parent
                    size: 100
                    text: String(modelData)
                    tap: () => content.menu.jump(parent.ListView.view.rowIndex, modelData)
                }
            }
        }
    }

    // The block is as tall as its rows; the sheet scrolls it when they are more than it holds.
    Flickable {
        anchors.fill: parent
        contentHeight: block.height
        boundsBehavior: Flickable.DragAndOvershootBounds
        interactive: contentHeight > height
        clip: true
        MySettingTitleContentBlock {
            id: block
            width: parent.width
            title: content.sheet ? content.sheet.title : ""
            margin: ({ left: 0, top: 0, right: 0, bottom: 0 })
            MySettingList {
                objectName: "menuRows"
                width: parent.width
                controller: rows
                padding: ({ left: 0, top: 0, right: 0, bottom: 0 })
            }
        }
    }
}
