import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.User

// "/user/retrieve": "找回密码" (a new password after an e-mail code) and "找回账号" (which
// names to sign in with); after a successful change only the result line shows
// (UserRetrieveCtrl). The link "收不到验证码" opens the help article.
UserFormFrame {
    id: page
    objectName: "userRetrieve"

    UserRetrieveCtrl { id: ctrl }
    MyObs { id: busy; value: ctrl.busy }

    Item { width: 1; height: MyScreen.u(80) }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: MyScreen.u(120)
        MyTextLine {
            objectName: "retrievePasswdTab"
            text: "找回密码"
            selected: ctrl.step === UserRetrieveCtrl.Passwd
            tap: () => ctrl.step = UserRetrieveCtrl.Passwd
        }
        MyTextLine {
            objectName: "retrieveAccountTab"
            text: "找回账号"
            selected: ctrl.step === UserRetrieveCtrl.Account
            tap: () => ctrl.step = UserRetrieveCtrl.Account
        }
    }
    Loader {
        width: parent.width
        sourceComponent: ctrl.step === UserRetrieveCtrl.Passwd ? passwdForm
                         : ctrl.step === UserRetrieveCtrl.Account ? accountHint : tipLine
    }
    Component {
        id: tipLine
        Item {
            height: MyScreen.u(200)
            MyTextMain {
                objectName: "retrieveTip"
                anchors.centerIn: parent
                text: ctrl.tipText
                maxLines: 1
            }
        }
    }
    Component {
        id: accountHint
        Item {
            height: MyScreen.u(200)
            MyTextCross {
                anchors.centerIn: parent
                text: "如果您记得用户名/UID/邮箱，都可以登录"
                maxLines: 1
            }
        }
    }
    Component {
        id: passwdForm
        Column {
            spacing: MyScreen.u(20)
            MyInput {
                objectName: "retrieveEmailInput"
                holder: ctrl.email
                labelText: "邮箱"
                errText: "邮箱格式不正确"
                regex: new RegExp(UserRules.email)
                autofillHints: ["email"]
                onSubmitted: ctrl.setPasswdTap()
            }
            MyInput {
                objectName: "retrieveCodeInput"
                holder: ctrl.emailCode
                labelText: "邮箱验证码"
                errText: "验证码格式不正确"
                regex: new RegExp(UserRules.emailCode)
                onSubmitted: ctrl.setPasswdTap()
                trailing: Component {
                    UserCodeButton {
                        countdown: ctrl.countdown
                        request: () => ctrl.getRetrieveEmailCode()
                    }
                }
            }
            MyInputPasswd {
                objectName: "retrieveNewPasswdInput"
                holder: ctrl.newPasswd
                labelText: "新密码"
                errText: UserRules.passwdHint
                regex: new RegExp(UserRules.passwd)
                autofillHints: ["newPassword"]
                onSubmitted: ctrl.setPasswdTap()
            }
            MyBtn {
                objectName: "retrieveButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: " 确定 "
                selected: true
                isLoading: busy
                tap: () => ctrl.setPasswdTap()
            }
        }
    }
    UserTextLink {
        objectName: "emailCodeHelpLink"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "收不到验证码"
        tap: () => ctrl.openEmailCodeHelp()
    }
}
