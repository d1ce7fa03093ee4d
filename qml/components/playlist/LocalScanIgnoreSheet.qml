import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "忽略扫描位置": the ignored paths (files or folders) as the scan
// folders are listed, with a centred "添加目录" above them, "空空如也~" when there is none, and
// " 确定 " below, which keeps the list and closes the sheet. Each add or remove reaches the
// configuration at once, so the count row of the scan options follows.
Item {
    id: ignoreContent
    objectName: "localScanIgnore"

    property var sheet: null
    property var options: null

    LocalScanPathList {
        id: ignoreList
        objectName: "ignorePathList"
        width: parent.width
        height: parent.height - confirmRow.height
        options: ignoreContent.options
        paths: ignoreContent.options ? ignoreContent.options.ignorePaths : []
        pick: () => ignoreContent.options.pickIgnoreDirectory()
        remove: rows => ignoreContent.options.removeIgnorePaths(rows)
        add: path => ignoreContent.options.addIgnorePath(path)
        header: Component {
            Item {
                height: addButton.height
                MyBtn {
                    id: addButton
                    objectName: "ignoreAddFolder"
                    anchors.horizontalCenter: parent.horizontalCenter
                    svgName: "addition"
                    text: "添加目录"
                    tap: () => ignoreContent.options.pickIgnoreDirectory()
                }
            }
        }
        empty: Component {
            Item {
                height: MyScreen.u(300)
                MyTextCross {
                    anchors.centerIn: parent
                    text: MyViewStr.texts.tip_lists_empty
                }
            }
        }
    }
    Item {
        id: confirmRow
        y: ignoreList.height
        width: parent.width
        height: MyScreen.u(200)
        MyBtn {
            objectName: "ignoreConfirm"
            anchors.centerIn: parent
            text: " 确定 "
            selected: true
            tap: () => {
                ignoreContent.options.setIgnorePaths(ignoreContent.options.ignorePaths)
                if (ignoreContent.sheet)
                    ignoreContent.sheet.close()
            }
        }
    }
}
