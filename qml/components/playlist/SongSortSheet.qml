import QtQuick
import Tesselo.App
import Tesselo.View
import Tesselo.Components

// The content of the sheet "排序": the switch "倒序", one row per sort key (its icon and, for the
// times, a second line) with the chosen one marked, and the buttons " 取消 " (closes the sheet)
// and " 确定 " (`chosen(key, order)`; the caller closes the sheet — or, with closesItself, the
// sheet closes with {key, order} as its result). Keys and orders are numbers: MyLocalFileSortType_e (Name 0, Artist 1,
// CreatedTime 2, ChangedTime 3, AppendTime 4, Size 5, FileName 6, Rand 7) and MySortOrder_e
// (Asc 0, Desc 1).
//
// Properties: sortType, sortOrder (the preset), closesItself; `sheet` (set by the sheet frame).
Item {
    id: sortContent
    objectName: "songSortSheet"

    property var sheet: null
    property int sortType: 0
    property int sortOrder: 0
    property bool closesItself: false
    signal chosen(int key, int order)

    // The rows in the order the sheet lists them.
    readonly property var keys: [
        { key: 0, title: "按歌曲名称排序", icon: "sort_name" },
        { key: 1, title: "按艺术家排序", icon: "sort_name" },
        { key: 2, title: "按创建时间排序", icon: "sort_time", info: "按创建歌曲的时间排序" },
        { key: 4, title: "按添加时间排序", icon: "sort_time", info: "按添加到歌单的时间进行排序" },
        { key: 3, title: "按修改时间排序", icon: "sort_time", info: "按最后修改的时间排序" },
        { key: 6, title: "按文件名排序", icon: "sort_name" },
        { key: 5, title: "按文件大小排序", icon: "sort_size" },
        { key: 7, title: "随机排序", icon: "playRand" }
    ]
    property int key: sortType
    property bool reverse: sortOrder === 1

    implicitHeight: column.implicitHeight

    function rows() {
        return keys.map(k => MySettingListItemData.make({
            leaderSvgName: k.icon,
            title: k.title,
            infoCross: k.info || "",
            emphasis: k.key === sortContent.key,
            rightWidget: k.key === sortContent.key ? checkMark : null,
            onTap: () => sortContent.key = k.key
        }))
    }
    MySimpleListController { id: rowsCtrl }
    Component.onCompleted: rowsCtrl.update_list(rows())
    onKeyChanged: rowsCtrl.update_list(rows())
    Component { id: checkMark; MySimpleBtn_right {} }
    Component {
        id: reverseSwitch
        MySwitchBool {
            objectName: "sortReverse"
            value: sortContent.reverse
            change: v => sortContent.reverse = v
        }
    }
    MySimpleListController {
        id: reverseCtrl
        Component.onCompleted: update_list([MySettingListItemData.make({
            leaderSvgName: "sort_desc", title: "倒序", emphasis: true, rightWidget: reverseSwitch, onTap: () => sortContent.reverse = !sortContent.reverse
        })])
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        Column {
            id: column
            width: parent.width
            MySettingList { width: parent.width; controller: reverseCtrl }
            MySettingList { objectName: "sortKeys"; width: parent.width; controller: rowsCtrl }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: MyScreen.u(80)
                topPadding: MyScreen.u(30)
                bottomPadding: MyScreen.u(50)
                MyBtn {
                    objectName: "sortCancel"
                    text: " 取消 "
                    tap: () => { if (sortContent.sheet) sortContent.sheet.close() }
                }
                MyBtn {
                    objectName: "sortConfirm"
                    text: " 确定 "
                    selected: true
                    tap: () => {
                        const order = sortContent.reverse ? 1 : 0
                        if (sortContent.closesItself && sortContent.sheet)
                            sortContent.sheet.close({ key: sortContent.key, order: order })
                        else
                            sortContent.chosen(sortContent.key, order)
                    }
                }
            }
        }
    }
}
