import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.User

// "/user/login": sign in with a user name, UID or e-mail address and a password, or sign up with
// a user name, a password typed twice, an e-mail address and its code (LoginPageCtrl). The
// avatar, the two tab titles, the form of the mode, the agreement row, the big button and the
// help links, in one scrolling column. Enter in a field submits as the button does.
UserFormFrame {
    id: page
    objectName: "loginPage"

    LoginPageCtrl {
        id: ctrl
        onCloseRequested: result => page.close(result)
    }
    MyObs { id: busy; value: ctrl.busy }
    readonly property bool signIn: ctrl.mode === LoginPageCtrl.SignIn

    Item {
        width: parent.width
        height: MyScreen.u(220)
        UserIcon {
            anchors.centerIn: parent
            enableAnimationTag: true
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: MyScreen.u(120)
        MyTextLine {
            objectName: "signInTab"
            text: MyViewStr.texts.signIn
            svgName: "userSignIn"
            selected: page.signIn
            tap: () => ctrl.mode = LoginPageCtrl.SignIn
        }
        MyTextLine {
            objectName: "signUpTab"
            text: MyViewStr.texts.signUp
            svgName: "userSignUp"
            selected: !page.signIn
            tap: () => ctrl.mode = LoginPageCtrl.SignUp
        }
    }
    // Each form is made anew on a switch, so its fields show what their holders hold.
    Loader {
        width: parent.width
        sourceComponent: page.signIn ? signInForm : signUpForm
    }
    Component {
        id: signInForm
        Column {
            spacing: MyScreen.u(20)
            MyInput {
                objectName: "loginNameInput"
                holder: ctrl.loginName
                labelText: "用户名/UID/邮箱"
                errText: UserRules.loginNameHint
                regex: new RegExp(UserRules.loginName)
                autofillHints: ["username"]
                onSubmitted: ctrl.onSignInTap()
            }
            MyInputPasswd {
                objectName: "signInPasswdInput"
                holder: ctrl.signInPasswd
                labelText: MyViewStr.texts.sign_passwd
                errText: UserRules.passwdHint
                regex: new RegExp(UserRules.passwd)
                autofillHints: ["password"]
                onSubmitted: ctrl.onSignInTap()
            }
        }
    }
    Component {
        id: signUpForm
        Column {
            spacing: MyScreen.u(20)
            MyInput {
                objectName: "signUpNameInput"
                holder: ctrl.loginName
                labelText: MyViewStr.texts.sign_userName
                errText: UserRules.nameHint
                regex: new RegExp(UserRules.name)
                autofillHints: ["newUsername"]
                onSubmitted: ctrl.onSignUpTap()
            }
            MyInputPasswd {
                objectName: "signUpPasswdInput"
                holder: ctrl.signUpPasswd
                labelText: MyViewStr.texts.sign_passwd
                errText: UserRules.passwdHint
                regex: new RegExp(UserRules.passwd)
                autofillHints: ["newPassword"]
                onSubmitted: ctrl.onSignUpTap()
            }
            MyInputPasswd {
                objectName: "confirmPasswdInput"
                holder: ctrl.confirmPasswd
                labelText: MyViewStr.texts.sign_confirmPasswd
                errText: UserRules.passwdHint
                regex: new RegExp(UserRules.passwd)
                autofillHints: ["newPassword"]
                onSubmitted: ctrl.onSignUpTap()
            }
            MyInput {
                objectName: "emailInput"
                holder: ctrl.email
                labelText: "邮箱"
                errText: "邮箱格式不正确"
                regex: new RegExp(UserRules.email)
                autofillHints: ["email"]
            }
            MyInput {
                objectName: "emailCodeInput"
                holder: ctrl.emailCode
                labelText: "邮箱验证码"
                errText: "验证码格式不正确"
                regex: new RegExp(UserRules.emailCode)
                trailing: Component {
                    UserCodeButton {
                        countdown: ctrl.countdown
                        request: () => ctrl.getBindEmailCode()
                    }
                }
            }
        }
    }
    // The agreement row.
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        height: MyScreen.u(120)
        spacing: MyScreen.u(10)
        MyTextCross { anchors.verticalCenter: parent.verticalCenter; text: "同意"; maxLines: 1 }
        UserTextLink {
            objectName: "agreementLink"
            anchors.verticalCenter: parent.verticalCenter
            text: "《用户协议》"
            tap: () => ctrl.openAgreement()
        }
        UserTextLink {
            objectName: "privacyLink"
            anchors.verticalCenter: parent.verticalCenter
            text: "《隐私政策》"
            tap: () => ctrl.openPrivacy()
        }
        MySwitchBool {
            objectName: "agreementSwitch"
            anchors.verticalCenter: parent.verticalCenter
            value: ctrl.agreement
            change: on => ctrl.agreement = on
        }
    }
    MyBigBtn {
        objectName: "signButton"
        text: "  " + (page.signIn ? MyViewStr.texts.signIn : MyViewStr.texts.signUp) + "  "
        isLoading: busy
        tap: () => page.signIn ? ctrl.onSignInTap() : ctrl.onSignUpTap()
    }
    Column {
        x: MyScreen.u(50)
        spacing: MyScreen.u(20)
        UserTextLink {
            objectName: "emailCodeHelpLink"
            text: "• 收不到验证码"
            tap: () => ctrl.openEmailCodeHelp()
        }
        UserTextLink {
            objectName: "retrieveLink"
            text: "• 忘记账号/忘记密码"
            tap: () => MyRoute.toNamed("/user/retrieve")
        }
    }
}
