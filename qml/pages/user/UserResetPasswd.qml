import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.User

// "/user/resetPasswd": the old and a new password of the signed-in account
// (UserResetPasswdCtrl); "验证邮箱修改密码" leads to the retrieval by e-mail.
MyPageBase {
    id: page
    objectName: "userResetPasswd"

    UserResetPasswdCtrl {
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
                text: "您正在为账号 " + UserStore.name + " 修改密码"
                horizontalAlignment: Text.AlignHCenter
                maxLines: 1
                elide: Text.ElideMiddle
            }
            MyInputPasswd {
                objectName: "oldPasswdInput"
                holder: ctrl.oldPasswd
                labelText: "旧密码"
                errText: UserRules.passwdHint
                regex: new RegExp(UserRules.passwd)
                autofillHints: ["password"]
                onSubmitted: ctrl.resetPasswdTap()
            }
            MyInputPasswd {
                objectName: "newPasswdInput"
                holder: ctrl.newPasswd
                labelText: "新密码"
                errText: UserRules.passwdHint
                regex: new RegExp(UserRules.passwd)
                autofillHints: ["newPassword"]
                onSubmitted: ctrl.resetPasswdTap()
            }
            MyBtn {
                objectName: "resetPasswdButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: " 确定 "
                selected: true
                isLoading: busy
                tap: () => ctrl.resetPasswdTap()
            }
            UserTextLink {
                objectName: "retrieveLink"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "验证邮箱修改密码"
                tap: () => MyRoute.toNamed("/user/retrieve")
            }
        }
    }
}
