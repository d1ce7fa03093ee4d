import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The user agreement and privacy dialog of the first start. It closes with MyRoute.back(true) when
// the user agrees and MyRoute.back(false) when the user leaves.
Item {
    id: dialog
    objectName: "firstStartDialog"
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: ThemeStore.mytheme.dialogBarrierColor
        MouseArea { anchors.fill: parent }   // modal: nothing below takes input
    }

    Rectangle {
        id: box
        anchors.centerIn: parent
        width: dialog.width * 0.7 + 48
        height: column.implicitHeight + 48
        radius: 12
        color: ThemeStore.mytheme.dialogBackgroundColor

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 12

            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 18
                font.bold: true
                color: ThemeStore.mytheme.textMainColor
                text: "用户协议和隐私政策"
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(terms.implicitHeight, dialog.height / 3)
                contentWidth: availableWidth
                Label {
                    id: terms
                    width: parent.width
                    wrapMode: Text.Wrap
                    color: ThemeStore.mytheme.textCrossColor
                    text: "• 欢迎您使用Tesselo！我们非常重视您的个人信息和隐私保护，我们将通过隐私政策来帮助您了解我们收集、使用、存储、共享和保护个人信息的情况，以及您的权利。\n"
                        + "• 在使用Tesselo之前，请仔细阅读《用户协议》和《隐私政策》\n"
                        + "• 我们即将向您申请以下权限以帮助我们向您提供服务：\n"
                        + "  • 显示悬浮窗: 用于显示歌词弹幕、状态栏歌词、桌面歌词等悬浮歌词功能\n"
                        + "  • 外部存储读写: 用于读取本地音乐、视频MV\n"
                        + "  • 显示通知: 用于显示音乐等信息的通知\n"
                }
            }
            Label {
                text: "《用户协议》"
                color: ThemeStore.mytheme.primaryColor
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: SettingStore.openAgreement() }
            }
            Label {
                text: "《隐私政策》"
                color: ThemeStore.mytheme.primaryColor
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: SettingStore.openPrivacyPolicy() }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button { objectName: "quitButton"; text: "退出"; flat: true; onClicked: MyRoute.back(false) }
                Button { objectName: "agreeButton"; text: "同意并进入"; highlighted: true; onClicked: MyRoute.back(true) }
            }
        }
    }
}
