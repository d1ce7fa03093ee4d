import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// A list of folder paths of the scan options (the scan folders, the ignored paths) through the
// list kit, always in edit mode: each row shows the folder's name and its full path, with a
// "subtract" button that removes it; the add control picks a folder; the checked rows are removed
// after the kit's question; the menu starts with "手动输入路径" (the text input page; an empty
// text or a path that is no folder keeps the page open with its toast). No drag, no save or
// cancel button.
//
// Properties: options (the LocalScanOptionsCtrl), paths, header and empty (Components),
// shrinkWrap; functions pick() (a promise-like), remove(rows) and add(path) of the list's owner.
MyListWidget {
    id: pathList
    objectName: "localScanPathList"

    property var options: null
    property var paths: []
    property var pick: null
    property var remove: null
    property var add: null

    store: pathStore
    enableDrop: false
    onEditSave: ({ state: MyListCtrlBtnState.Hide })
    onEditCancel: ({ state: MyListCtrlBtnState.Hide })
    onAddTap: () => pathList.pick()
    onRemoveDo: rows => {
        pathList.remove(rows)
        pathStore.clearChecks()
        return false
    }
    onRemoveDoItemTip: item => item
    onMenuTap: (rows, editing) => [{
        id: "typePath", title: "手动输入路径", subtitle: "当选择路径无响应或闪退时使用输入路径添加",
        svgName: "addition", emphasis: true, pointRight: true,
        onTap: () => { MyRoute.back(); pathList.typePath() }
    }].concat(rows)

    MyListStore {
        id: pathStore
        items: pathList.paths
        Component.onCompleted: editOpen(false)
    }

    function typePath() {
        MyRoute.toNamed("/global/textInput", MyPageArgs.textInput({
            title: "添加路径",
            tip: "请输入文件夹路径",
            onConfirm: arg => {
                const problem = pathList.options.checkTypedFolder(arg.text)
                if (problem !== "") {
                    MyPopup.showSWinToast(problem)
                    return
                }
                pathList.add(arg.text.trim())
                arg.close()
            }
        }))
    }

    itemInfo: Component {
        Column {
            property var item
            x: MyScreen.u(30)
            spacing: MyScreen.u(10)
            MyTextMain {
                objectName: "pathName"
                width: parent.width - MyScreen.u(30)
                text: {
                    const p = String(parent.item)
                    const trimmed = p.length > 1 && (p.endsWith("/") || p.endsWith("\\")) ? p.slice(0, -1) : p
                    return trimmed.slice(Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\")) + 1) || trimmed
                }
                fontWeight: Font.Normal
                horizontalAlignment: Text.AlignLeft
                maxLines: 1
                elide: Text.ElideRight
            }
            MyTextCross {
                objectName: "pathFull"
                width: parent.width - MyScreen.u(30)
                text: String(parent.item)
                horizontalAlignment: Text.AlignLeft
                maxLines: 1
                elide: Text.ElideMiddle
            }
        }
    }
    itemActions: Component {
        Item {
            property var item
            property int index
            width: removeBtn.width
            height: removeBtn.height
            MyBtn {
                id: removeBtn
                objectName: "pathRemove"
                shadow: false
                size: 100
                svgName: "subtract"
                tap: () => pathList.remove([parent.index])
            }
        }
    }
}
