import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Playlist

// The add and edit playlist pages: the cover, "* 歌单名称", "描述" (with its count of 255), the
// access block "访问权限" (not for a local playlist; its password input only while "保护" is
// chosen, its text hidden behind the eye) and the button ("  添加  " or "  修改  "), which goes
// back with the form's result once the playlist is stored. Narrow: one column; wide: cover and
// inputs on the first side, the rest on the second. The rules are PlaylistFormCtrl's.
//
// Properties: isEdit (the edit page: its playlist is the route's argument; the add page's argument
// is the kind, 1 Mine or 3 Local).
MyPageBaseVH {
    id: page
    property bool isEdit: false
    title: form.title
    showBackgroundImg: true
    readonly property alias form: form
    readonly property real v: Math.min(ThemeStore.viewWidth, ThemeStore.viewHeight) / 2

    PlaylistFormCtrl { id: form }

    onRouteEntryIdChanged: {
        if (page.isEdit)
            form.startEdit(page.routeArguments)
        else
            form.startAdd(page.routeArguments)
    }

    function submit() {
        return new Promise((done, fail) => form.submit().then(ok => {
            done()
            if (ok)
                page.close(form.result)
        }, fail))
    }

    MouseArea {
        anchors.fill: parent
        z: -1
        onPressed: mouse => { page.forceActiveFocus(); mouse.accepted = false }
    }

    component Cover: MyImage {
        objectName: "playlistFormCover"
        width: page.v
        height: page.v
        imageWidth: page.v / MyScreen.factor
        imageHeight: page.v / MyScreen.factor
        borderRadius: page.v / 7 / MyScreen.factor
        showShadow: true
        src: form.coverSrc
        enableImagePicker: true
        imagePicked: text => form.setCover(text)
        errorComponent: Component { MySvgImage { name: "songIcon"; size: page.v / MyScreen.factor } }
    }

    component Inputs: Column {
        spacing: MyScreen.u(10)
        Item { width: parent.width; height: MyScreen.u(40) }
        Item { width: parent.width; height: page.v; Cover { anchors.horizontalCenter: parent.horizontalCenter } }
        MyInput {
            objectName: "playlistNameInput"
            width: parent.width
            holder: form.nameHolder
            labelText: "* " + MyViewStr.text("labelText_playlist_name")
            errText: "限制1 ~ 50个字符"
            regex: /^[\w\W]{1,50}$/
        }
        MyInput {
            objectName: "playlistDepictInput"
            width: parent.width
            holder: form.depictHolder
            labelText: MyViewStr.text("labelText_playlist_depict")
            regex: /^[\w\W]{0,255}$/
            countMaxLimit: 255
        }
    }

    component Controls: Column {
        spacing: MyScreen.u(10)
        MySettingTitleContentBlock {
            objectName: "playlistAccessBlock"
            visible: !form.isLocal
            width: parent.width
            title: "访问权限"
            description: form.accessTip
            Column {
                width: parent ? parent.width : 0
                spacing: MyScreen.u(20)
                MySwitchText {
                    objectName: "playlistAccessSwitch"
                    width: parent.width
                    values: [200, 100, 0]
                    texts: ["公开", "保护", "私密"]
                    value: form.access
                    change: v => { form.access = v }
                }
                MyInputPasswd {
                    objectName: "playlistPasswdInput"
                    visible: form.access === 100
                    width: parent.width
                    holder: form.passwdHolder
                    labelText: MyViewStr.text("labelText_access_passwd")
                    errText: "限制4 ~ 10个字符，仅允许数字、字母"
                    regex: /^[0-9a-zA-Z]{4,10}$/
                }
            }
        }
        MyBigBtn {
            objectName: "playlistFormSave"
            width: parent.width
            text: "  " + MyViewStr.text(page.isEdit ? "btn_edit" : "btn_add") + "  "
            asyncTap: () => page.submit()
        }
    }

    narrowBody: Component {
        MyScrollView {
            id: narrowView
            objectName: "playlistFormScroll"
            Inputs { width: narrowView.width }
            Controls { width: narrowView.width }
        }
    }
    wideBody: Component {
        MyScrollView {
            id: leftView
            Inputs { width: leftView.width }
        }
    }
    wideSecondaryBody: Component {
        MyScrollView {
            id: rightView
            Controls { width: rightView.width }
        }
    }
}
