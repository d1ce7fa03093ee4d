import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.User

// "/user/login/signup/qq": with the QQ token of the route argument, create a new account tied to
// it ("注册新用户") or sign in to an existing account and bind it ("绑定账号")
// (SignUpByQQPageCtrl). No page of the program obtains a QQ token: whoever opens the route gives one.
UserFormFrame {
    id: page
    objectName: "signUpByQQPage"

    SignUpByQQPageCtrl {
        id: ctrl
        onCloseRequested: result => page.close(result)
    }
    Component.onCompleted: ctrl.arguments = page.routeArguments
    MyObs { id: busy; value: ctrl.busy }
    readonly property bool signUp: ctrl.mode === SignUpByQQPageCtrl.SignUp

    Item { width: 1; height: MyScreen.u(80) }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: MyScreen.u(120)
        MyTextLine {
            objectName: "qqSignUpTab"
            text: "注册新用户"
            selected: page.signUp
            tap: () => ctrl.mode = SignUpByQQPageCtrl.SignUp
        }
        MyTextLine {
            objectName: "qqBindTab"
            text: "绑定账号"
            selected: !page.signUp
            tap: () => ctrl.mode = SignUpByQQPageCtrl.Bind
        }
    }
    Loader {
        width: parent.width
        sourceComponent: page.signUp ? signUpForm : bindForm
    }
    Component {
        id: signUpForm
        Column {
            spacing: MyScreen.u(20)
            MyInput {
                objectName: "qqNameInput"
                holder: ctrl.loginName
                labelText: "用户名"
                errText: UserRules.nameHint
                regex: new RegExp(UserRules.name)
                autofillHints: ["newUsername"]
                onSubmitted: ctrl.onSignUpTap()
            }
            MyInputPasswd {
                objectName: "qqPasswdInput"
                holder: ctrl.signUpPasswd
                labelText: MyViewStr.texts.sign_passwd
                errText: UserRules.passwdHint
                regex: new RegExp(UserRules.passwd)
                autofillHints: ["newPassword"]
                onSubmitted: ctrl.onSignUpTap()
            }
            MyInputPasswd {
                objectName: "qqConfirmInput"
                holder: ctrl.confirmPasswd
                labelText: MyViewStr.texts.sign_passwd
                errText: UserRules.passwdHint
                regex: new RegExp(UserRules.passwd)
                autofillHints: ["newPassword"]
                onSubmitted: ctrl.onSignUpTap()
            }
            MyBtn {
                objectName: "qqSignUpButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "  注册  "
                selected: true
                isLoading: busy
                tap: () => ctrl.onSignUpTap()
            }
        }
    }
    Component {
        id: bindForm
        Column {
            spacing: MyScreen.u(20)
            MyInput {
                objectName: "qqLoginNameInput"
                holder: ctrl.loginName
                labelText: "用户名/UID/邮箱"
                errText: UserRules.loginNameHint
                regex: new RegExp(UserRules.loginName)
                autofillHints: ["username"]
                onSubmitted: ctrl.onBindTap()
            }
            MyInputPasswd {
                objectName: "qqBindPasswdInput"
                holder: ctrl.bindPasswd
                labelText: MyViewStr.texts.sign_passwd
                errText: UserRules.passwdHint
                regex: new RegExp(UserRules.passwd)
                autofillHints: ["password"]
                onSubmitted: ctrl.onBindTap()
            }
            MyBtn {
                objectName: "qqBindButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "  绑定  "
                selected: true
                isLoading: busy
                tap: () => ctrl.onBindTap()
            }
        }
    }
}
