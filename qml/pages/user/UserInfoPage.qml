import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.User

// "/user/info" ("你好"): the signed-in user's profile, read from the user store and following it:
// the avatar (tap to change it), name and UID, the sex tag, the level and its experience, the
// motto; the account block (e-mail, QQ) and the actions (rename, change the password, sign out).
// One pull-to-refresh column when narrow; when wide the information on the left (pull to
// refresh) and the account and actions on the right.
MyPageBaseVH {
    id: page
    objectName: "userInfoPage"
    title: "你好"

    UserInfoPageCtrl { id: ctrl }
    readonly property var user: UserStore.userInfo

    function signOutAsk() {
        MyPopup.showGetAlert(MyViewStr.texts.alert_signOut, {
            onConfirm: dialog => { UserStore.signOut(); dialog.close(true) }
        }).then(result => { if (result === true) page.close(undefined) })
    }

    Component { id: arrow; MySimpleBtn_pointRight {} }
    MySimpleListController {
        id: actions
        Component.onCompleted: update_list([
            MySettingListItemData.make({ leaderSvgName: "user_d", title: "修改用户名", rightWidget: arrow, emphasis: true,
                                         onTap: () => MyRoute.toNamed("/user/reset/name") }),
            MySettingListItemData.make({ leaderSvgName: "key_d", title: "修改密码", rightWidget: arrow, emphasis: true,
                                         onTap: () => MyRoute.toNamed("/user/resetPasswd") }),
            MySettingListItemData.make({ leaderSvgName: "user_exit", title: MyViewStr.texts.signOut, rightWidget: arrow,
                                         emphasis: true, onTap: () => page.signOutAsk() })
        ])
    }

    component InfoBlock: MyContentBlock {
        padding: ({ left: 50, top: 50, right: 50, bottom: 50 })
        Column {
            width: parent.width
            spacing: MyScreen.u(30)
            Row {
                width: parent.width
                spacing: MyScreen.u(40)
                UserIcon {
                    id: avatar
                    objectName: "profileAvatar"
                    enableAnimationTag: true
                    enableImagePicker: true
                    imagePicked: text => ctrl.onImagePicked(text)
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - avatar.width - parent.spacing
                    spacing: MyScreen.u(15)
                    MyTextMain {
                        objectName: "profileName"
                        width: parent.width
                        text: page.user.name
                        maxLines: 1
                        elide: Text.ElideRight
                    }
                    MyTextCross {
                        objectName: "profileUid"
                        visible: page.user.uid >= 1
                        text: "UID: " + page.user.uid
                        maxLines: 1
                    }
                }
            }
            MyTag {
                objectName: "profileSex"
                visible: text !== ""
                text: ctrl.sexText(page.user.sex)
            }
            Item {
                width: parent.width
                height: MyScreen.u(60)
                MyTag {
                    objectName: "profileLevel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "LV " + page.user.level
                }
                MyTextCross {
                    objectName: "profileExp"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: ctrl.expText(page.user.experience, page.user.level)
                    maxLines: 1
                }
            }
            MyProgressBase {
                objectName: "profileExpBar"
                MyProgressBar { length: ctrl.expProgress(page.user.experience, page.user.level) }
            }
            MyTextCross {
                objectName: "profileMotto"
                width: parent.width
                visible: page.user.motto !== ""
                text: page.user.motto
                maxLines: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    component AccountBlock: MySettingTitleContentBlock {
        title: "ACCOUNT"
        Column {
            width: parent.width
            spacing: MyScreen.u(20)
            Row {
                height: MyScreen.u(100)
                spacing: MyScreen.u(20)
                MyTextCross {
                    objectName: "profileEmail"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "• 邮箱: " + (page.user.email !== "" ? page.user.email : "未绑定")
                    maxLines: 1
                }
                MyBtn {
                    objectName: "bindEmailButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: page.user.email === ""
                    size: 90
                    svgName: "addEmail"
                    text: "绑定"
                    shadow: false
                    tap: () => MyRoute.toNamed("/user/bindEmail")
                }
            }
            MyTextCross {
                objectName: "profileQQ"
                height: MyScreen.u(100)
                verticalAlignment: Text.AlignVCenter
                text: "• QQ: " + (page.user.has_tag_qq ? "已绑定" : "未绑定")
                maxLines: 1
            }
        }
    }

    component ActionList: MySettingList {
        objectName: "profileActions"
        controller: actions
        scrolls: false
    }

    narrowBody: Component {
        UserRefreshFlick {
            objectName: "profileScroll"
            refresh: () => ctrl.reflushTask()
            InfoBlock { width: parent.width }
            AccountBlock { width: parent.width }
            ActionList { width: parent.width }
        }
    }
    wideBody: Component {
        UserRefreshFlick {
            objectName: "profileScroll"
            refresh: () => ctrl.reflushTask()
            InfoBlock { width: parent.width }
        }
    }
    wideSecondaryBody: Component {
        UserRefreshFlick {
            objectName: "profileActionsScroll"
            AccountBlock { width: parent.width }
            ActionList { width: parent.width }
        }
    }
}
