import QtQuick
import Tesselo.App
import Tesselo.Stores
import QtQuick.Window
import Tesselo.Components

// The content of the first start's agreement dialog (a MyPopup alert titled "用户协议和隐私政策"
// with "同意并进入" and "退出", which a tap outside does not answer): the terms as scrolling
// secondary text in a box 0.7 of the window wide and at most a third of it high, then the links
// to the user agreement and the privacy policy.
Column {
    id: content
    objectName: "firstStartDialog"
    readonly property real boxWidth: (Window.window ? Window.window.width : 1080) * 0.7
    readonly property real maxHeight: (Window.window ? Window.window.height : 1920) / 3
    spacing: MyScreen.u(20)
    topPadding: MyScreen.u(30)

    Flickable {
        width: content.boxWidth
        height: Math.min(terms.implicitHeight, content.maxHeight)
        contentHeight: terms.implicitHeight
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        interactive: contentHeight > height
        MyTextCross {
            id: terms
            objectName: "firstStartTerms"
            width: content.boxWidth
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            text: "• 欢迎您使用Tesselo！我们非常重视您的个人信息和隐私保护，我们将通过隐私政策来帮助您了解我们收集、使用、存储、共享和保护个人信息的情况，以及您的权利。\n"
                + "• 在使用Tesselo之前，请仔细阅读《用户协议》和《隐私政策》\n"
                + "• 我们即将向您申请以下权限以帮助我们向您提供服务：\n"
                + "  • 显示悬浮窗: 用于显示歌词弹幕、状态栏歌词、桌面歌词等悬浮歌词功能\n"
                + "  • 外部存储读写: 用于读取本地音乐、视频MV\n"
                + "  • 显示通知: 用于显示音乐等信息的通知\n"
        }
    }
    Row {
        spacing: MyScreen.u(40)
        Repeater {
            model: [{ text: "《用户协议》", open: () => SettingStore.openAgreement() },
                    { text: "《隐私政策》", open: () => SettingStore.openPrivacyPolicy() }]
            MyTextCross {
                required property var modelData
                text: modelData.text
                color: "#ff66ccff"
                maxLines: 1
                MyGestureDetector {
                    anchors.fill: parent
                    onTapped: parent.modelData.open()
                    Item { anchors.fill: parent }
                }
            }
        }
    }
}
