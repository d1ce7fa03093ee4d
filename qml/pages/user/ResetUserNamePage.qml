import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.User

// "/user/reset/name" ("修改用户名"): a new name for the signed-in account (ResetUserNameCtrl);
// the service allows one change in 30 days.
MyPageBase {
    id: page
    objectName: "resetUserNamePage"
    title: "修改用户名"

    ResetUserNameCtrl {
        id: ctrl
        onCloseRequested: result => page.close(result)
    }
    MyObs { id: busy; value: ctrl.busy }

    Flickable {
        anchors.fill: parent
        contentHeight: form.height + MyScreen.u(100)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: form
            width: Math.min(parent.width - MyScreen.u(60), MyScreen.u(1100))
            x: (parent.width - width) / 2
            y: MyScreen.u(40)
            spacing: MyScreen.u(20)
            MyTextCross {
                width: parent.width
                text: "用户名每30天只能修改一次"
                horizontalAlignment: Text.AlignHCenter
                maxLines: 1
            }
            MyInput {
                objectName: "newNameInput"
                holder: ctrl.newName
                labelText: "新用户名"
                errText: UserRules.nameHint
                regex: new RegExp(UserRules.name)
                autofillHints: ["newUsername"]
                onSubmitted: ctrl.resetUserNameTap()
            }
            MyBtn {
                objectName: "resetNameButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: " 确定 "
                selected: true
                isLoading: busy
                tap: () => ctrl.resetUserNameTap()
            }
        }
    }
}
