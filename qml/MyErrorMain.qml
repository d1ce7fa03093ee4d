import QtQuick
import QtQuick.Controls
import Tesselo.App

// The error screen shown when start-up fails: what went wrong and where.
ApplicationWindow {
    id: errorWindow
    title: ""
    width: 960
    height: 540
    onClosing: Qt.quit()

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        Column {
            width: parent.width
            spacing: 0

            Label {
                width: parent.width
                height: 100
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                font.pixelSize: 20
                text: "我们遇到了严重错误，请反馈开发者解决。"
            }
            Label {
                width: parent.width
                height: 150
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                text: "Tesselo 开发组\ndev@tesselo.app\n@tesselo-dev"
            }
            Label {
                objectName: "errorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
                text: MyApp.errorText
            }
            Item { width: 1; height: 30 }
            Label {
                objectName: "errorTrace"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
                text: MyApp.errorTrace
            }
        }
    }
}
