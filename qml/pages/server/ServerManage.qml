import QtQuick
import Tesselo.App
import Tesselo.View
import Tesselo.Components

// "/serverManage" ("服务后台管理", from the hidden settings' "后台管理"): the version publishing form
// and the client download page.
MyPageBase {
    id: page
    objectName: "serverManagePage"
    title: "服务后台管理"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    Component { id: arrow; MySimpleBtn_pointRight {} }
    MySimpleListController {
        id: rows
        Component.onCompleted: update_list([
            MySettingListItemData.make({ leaderSvgName: "addSix", title: "App版本发布", emphasis: true, rightWidget: arrow,
                                         onTap: () => MyRoute.toNamed("/serverManage/app/version") }),
            MySettingListItemData.make({ leaderSvgName: "download", title: "客户端下载", emphasis: true, rightWidget: arrow,
                                         onTap: () => MyRoute.toNamed("/serverManage/app/download") })
        ])
    }
    MySettingList {
        objectName: "serverManageList"
        anchors.fill: parent
        controller: rows
        scrolls: true
        bounce: true
    }
}
