import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The account card of the home tab and the drawer: the avatar, the user name (or "游客") and
// "UID: " with the id (or "点击登录账号"), a right-pointing arrow; a tap anywhere on it opens
// "/user/info", whose guard sends a user who is not signed in to the sign-in page.
Item {
    id: card
    objectName: "userCard"
    height: MyScreen.u(250)
    readonly property bool signedIn: UserStore.isLogin
    Item {
        anchors.fill: parent
        Row {
            anchors.fill: parent
            anchors.leftMargin: MyScreen.u(30)
            anchors.rightMargin: MyScreen.u(30)
            spacing: MyScreen.u(40)
            UserIcon {
                id: avatar
                anchors.verticalCenter: parent.verticalCenter
                enableAnimationTag: true
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - avatar.width - arrow.width - 2 * parent.spacing
                spacing: MyScreen.u(20)
                MyTextMain {
                    objectName: "userName"
                    width: parent.width
                    text: card.signedIn ? UserStore.name : MyViewStr.texts.userName_default
                    fontSize: 60
                    maxLines: 1
                    elide: Text.ElideRight
                }
                MyTextCross {
                    objectName: "userId"
                    width: parent.width
                    text: card.signedIn ? "UID: " + UserStore.uid : MyViewStr.texts.tip_clickToSignIn
                    fontSize: 35
                    maxLines: 1
                    elide: Text.ElideRight
                }
            }
            MySimpleBtn_pointRight {
                id: arrow
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    MyGestureDetector {
        anchors.fill: parent
        onTapped: MyRoute.toNamed("/user/info")
        Item { anchors.fill: parent }
    }
}
