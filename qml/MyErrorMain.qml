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

            // What the user can mend (a folder that cannot be written) leads, in its own words:
            // nothing in the program failed, so neither the failure nor the developer is named.
            Label {
                objectName: "errorHeading"
                width: parent.width
                height: MyApp.errorIsTheUsers ? Math.max(100, implicitHeight + 40) : 100
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                font.pixelSize: 20
                text: MyApp.errorIsTheUsers ? MyApp.errorText : "我们遇到了严重错误，请反馈开发者解决。"
            }
            Label {
                objectName: "errorContact"
                visible: !MyApp.errorIsTheUsers
                width: parent.width
                height: 150
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                text: "Tesselo 开发组\ndev@tesselo.app\n@tesselo-dev"
            }
            Label {
                objectName: "errorText"
                visible: !MyApp.errorIsTheUsers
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
