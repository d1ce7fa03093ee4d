import QtQuick
import Tesselo.App
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting": the menu of the settings pages, one row per page (SettingPageCtrl's rows), each
// with its picture, emphasised, with the arrow at its right end; a tap anywhere on a row opens it.
MyPageBase {
    id: page
    objectName: "settingPage"
    title: "设置"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    SettingPageCtrl { id: ctrl }
    Component { id: arrow; MySimpleBtn_pointRight {} }
    MySimpleListController {
        id: rows
        Component.onCompleted: update_list(ctrl.rows().map((row, i) => MySettingListItemData.make({
            leaderSvgImg: row.svg,
            title: row.title,
            emphasis: true,
            rightWidget: arrow,
            onTap: () => ctrl.open(i)
        })))
    }

    MySettingList {
        objectName: "settingList"
        anchors.fill: parent
        controller: rows
        scrolls: true
        bounce: true
    }
}
