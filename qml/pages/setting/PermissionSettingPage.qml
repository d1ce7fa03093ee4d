import QtQuick
import Tesselo.App
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/systemPermission" (one page object for the whole run): what the program may ask of
// the system. Rows 1–3 show the check mark or the cross of the latest finished refresh (nothing
// before the first); a tap asks and refreshes. Rows 4 and 5 only inform. Every build refreshes.
MyPageBase {
    id: page
    objectName: "permissionPage"
    title: "系统权限"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false
    bodyPadding: ({ left: 30, top: 0, right: 30, bottom: 0 })

    PermissionSettingCtrl { id: ctrl }
    Component { id: granted; MySimpleBtn_right {} }
    Component { id: refused; MySimpleBtn_error {} }

    function applyMarks() {
        const marks = ctrl.marks
        for (let i = 0; i < 3; ++i)
            rows.list[i].rightWidget = marks.length === 3 ? (marks[i] ? granted : refused) : null
        rows.update()
    }
    Connections { target: ctrl; function onMarksChanged() { page.applyMarks() } }
    onRouteEntryIdChanged: ctrl.startRefresh()

    MySimpleListController {
        id: rows
        Component.onCompleted: update_list([
            MySettingListItemData.make({ title: "显示通知", infoCross: "用于在系统通知栏显示音乐通知", emphasis: true, onTap: () => ctrl.startRequest(1) }),
            MySettingListItemData.make({ title: "显示悬浮窗", infoCross: "用于显示悬浮歌词", emphasis: true, onTap: () => ctrl.startRequest(2) }),
            MySettingListItemData.make({ title: "读写系统存储", infoCross: "用于读取本地歌曲、下载歌曲、歌词等文件", emphasis: true, onTap: () => ctrl.startRequest(3) }),
            MySettingListItemData.make({ title: "网络访问", infoCross: "用于与服务器连接，进行网络请求", emphasis: true }),
            MySettingListItemData.make({ title: "屏幕常亮", infoCross: "用于使播放页面屏幕常亮的开关功能", emphasis: true })
        ])
    }

    MySettingList {
        objectName: "permissionList"
        anchors.fill: parent
        controller: rows
        scrolls: true
        bounce: true
    }
}
