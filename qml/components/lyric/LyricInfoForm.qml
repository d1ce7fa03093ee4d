import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The body of the lyric information pages (LyricFormCtrl as `form`): "* 歌词名称" (error line while
// it is not 1 to 1000 characters), "艺术家" (counter to 50), "歌词描述" (counter to 255), the blocks
// "访问权限" (公开/私密) and "版权" (原创/转载) with their lines, and the big button ("添加" or
// "修改"), loading while it runs. A narrow window is one scrolling column; a wide one puts the
// inputs left and the rest right. The texts are checked only when the button is tapped.
Item {
    id: formBody
    objectName: "lyricInfoForm"

    property var form: null
    readonly property bool wide: MyRoute.viewWidth / Math.max(1, MyRoute.viewHeight) >= 1.0

    MyTextHolder { id: nameText; text: formBody.form ? formBody.form.name : "" }
    MyTextHolder { id: artistText; text: formBody.form ? formBody.form.artist : "" }
    MyTextHolder { id: depictText; text: formBody.form ? formBody.form.depict : "" }
    MyObs { id: savingObs; value: !!formBody.form && formBody.form.saving }

    MouseArea {
        anchors.fill: parent
        onPressed: mouse => { formBody.forceActiveFocus(); mouse.accepted = false }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: formBody.wide ? height : inputs.implicitHeight + choices.implicitHeight
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        Column {
            id: inputs
            width: formBody.wide ? flick.width / 2 : flick.width
            topPadding: MyScreen.u(50)
            spacing: MyScreen.u(30)
            MyInput {
                objectName: "lyricFormName"
                width: parent.width
                holder: nameText
                labelText: "* 歌词名称"
                errText: "限制1 ~ 1000个字符"
                regex: /^[\s\S]{1,1000}$/
            }
            MyInput {
                objectName: "lyricFormArtist"
                width: parent.width
                holder: artistText
                labelText: "艺术家"
                countMaxLimit: 50
            }
            MyInput {
                objectName: "lyricFormDepict"
                width: parent.width
                holder: depictText
                labelText: "歌词描述"
                hintText: "写下您的备注，而非歌词内容"
                countMaxLimit: 255
            }
        }
        Column {
            id: choices
            x: formBody.wide ? flick.width / 2 : 0
            y: formBody.wide ? 0 : inputs.implicitHeight
            width: formBody.wide ? flick.width / 2 : flick.width
            topPadding: MyScreen.u(formBody.wide ? 50 : 30)
            spacing: MyScreen.u(30)
            MySettingTitleContentBlock {
                width: parent.width
                title: "访问权限"
                description: formBody.form ? formBody.form.accessTip : ""
                MySwitchText {
                    objectName: "lyricFormAccess"
                    width: parent ? parent.width : 0
                    values: [200, 0]
                    texts: ["公开", "私密"]
                    value: formBody.form ? formBody.form.access : 200
                    change: v => formBody.form.access = v
                }
            }
            MySettingTitleContentBlock {
                width: parent.width
                title: "版权"
                description: formBody.form ? formBody.form.copyrightTip : ""
                MySwitchText {
                    objectName: "lyricFormCopyright"
                    width: parent ? parent.width : 0
                    values: [10, 20]
                    texts: ["原创", "转载"]
                    value: formBody.form ? formBody.form.copyright : 10
                    change: v => formBody.form.copyright = v
                }
            }
            Item {
                width: parent.width
                height: MyScreen.u(220)
                MyBtn {
                    objectName: "lyricFormSave"
                    anchors.centerIn: parent
                    big: true
                    text: formBody.form && formBody.form.isEdit ? "  修改  " : "  添加  "
                    isLoading: savingObs
                    tap: () => formBody.form.save(nameText.text, artistText.text, depictText.text)
                }
            }
        }
    }
}
