import QtQuick
import QtQuick.Dialogs
import Tesselo.App
import Tesselo.Components

// The content of the picture picker's sheet (MyImagePicker.localImagePicker): evenly spaced
// buttons "本地图片" (the desktop's file dialog for pictures) and, when offered, "从Bili导入". The
// sheet closes with the chosen file's address, with {bili: true} for "从Bili导入", or with nothing
// when the dialog is cancelled.
Item {
    id: content
    property var sheet: null
    property bool showBili: false

    Column {
        anchors.centerIn: parent
        spacing: MyScreen.u(60)
        MyBtn {
            objectName: "pickLocalImage"
            anchors.horizontalCenter: parent.horizontalCenter
            svgName: "picture_d"
            text: "本地图片"
            tap: () => dialog.open()
        }
        MyBtn {
            objectName: "pickBiliImage"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: content.showBili
            svgName: "bili"
            text: "从Bili导入"
            tap: () => content.sheet.close({ bili: true })
        }
    }

    FileDialog {
        id: dialog
        title: "本地图片"
        nameFilters: ["图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"]
        onAccepted: content.sheet.close(selectedFile)
        onRejected: content.sheet.close()
    }
}
