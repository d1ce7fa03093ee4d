import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.User

// "/user/bindEmail" ("绑定邮箱"): an e-mail address and its code bound to the signed-in account
// (UserBindEmailCtrl); on success "绑定成功", the record reloads and the page closes.
MyPageBase {
    id: page
    objectName: "userBindEmail"
    title: "绑定邮箱"

    UserBindEmailCtrl {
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
                text: "您正在为账号 " + UserStore.name + " 绑定邮箱"
                horizontalAlignment: Text.AlignHCenter
                maxLines: 1
                elide: Text.ElideMiddle
            }
            MyInput {
                objectName: "bindEmailInput"
                holder: ctrl.email
                labelText: "邮箱"
                errText: "邮箱格式不正确"
                regex: new RegExp(UserRules.email)
                autofillHints: ["email"]
                onSubmitted: ctrl.onBindEmailTap()
            }
            MyInput {
                objectName: "bindCodeInput"
                holder: ctrl.emailCode
                labelText: "邮箱验证码"
                errText: "验证码格式不正确"
                regex: new RegExp(UserRules.emailCode)
                onSubmitted: ctrl.onBindEmailTap()
                trailing: Component {
                    UserCodeButton {
                        countdown: ctrl.countdown
                        request: () => ctrl.getBindEmailCode()
                    }
                }
            }
            MyBtn {
                objectName: "bindEmailButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: " 绑定 "
                selected: true
                isLoading: busy
                tap: () => ctrl.onBindEmailTap()
            }
        }
    }
}
