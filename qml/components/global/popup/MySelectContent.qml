import QtQuick
import Tesselo.App
import Tesselo.View
import Tesselo.Components

// The content of the choice and settings-list sheets: a titled settings block (the sheet's title
// and description, no outer margin) holding a settings list of all its rows; the sheet scrolls.
// Rows: the choice sheet's rows (sheet.rows, a tap chooses the row), else the caller's
// `controller`, else a controller over the caller's rows (`items`, showSelect's `data`).
Item {
    id: content
    objectName: "selectContent"
    property var sheet: null
    property var controller: null
    property var items: null

    readonly property bool choice: !!sheet && sheet.rows !== undefined

    MySimpleListController { id: own }

    function rowsOfChoice() {
        const rows = []
        const source = sheet.rows
        for (let i = 0; i < source.length; ++i) {
            const r = source[i]
            rows.push(MySettingListItemData.make({
                title: r.title,
                infoCross: r.infoCross,
                emphasis: r.checked,
                rightWidget: r.checked ? checkMark : null,
                onTap: (controller, item, index) => content.sheet.choose(index)
            }))
        }
        return rows
    }

    Component { id: checkMark; MySimpleBtn_right {} }

    onSheetChanged: {
        if (!sheet)
            return   // the sheet closed and let go of its C++ side
        if (sheet.rows !== undefined)
            own.update_list(rowsOfChoice())
        else if (!controller && items)
            own.update_list(items)
    }

    // The block takes its rows' height (the list is shrink-wrapped); the sheet scrolls it.
    Flickable {
        anchors.fill: parent
        contentHeight: block.implicitHeight
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        MySettingTitleContentBlock {
            id: block
            width: parent.width
            title: content.sheet ? content.sheet.title : ""
            description: content.sheet ? content.sheet.depict : ""
            margin: ({ left: 0, top: 0, right: 0, bottom: 0 })
            MySettingList {
                objectName: "selectList"
                width: parent.width
                controller: content.controller && !content.choice ? content.controller : own
                padding: ({ left: 0, top: 0, right: 0, bottom: 0 })
                scrolls: false
            }
        }
    }
}
