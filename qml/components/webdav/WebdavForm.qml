import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The add and edit pages of a WebDAV connection: six inputs, the access switch ("访问权限"), the
// status check ("帮助": the link checked, the status line, "使用帮助", "检查webdav状态") and the
// big button (" 添加 " or " 修改 "). Narrow: one scrolling column; wide: the inputs on the first
// side, the rest on the second. The button checks the lengths in field order (the first field
// outside its bound gives its toast), then posts; on success the page goes back with true.
//
// Properties: isEdit (the edit page: its record is the route's argument).
MyPageBaseVH {
    id: page

    property bool isEdit: false
    bodyPadding: ({ left: 30, top: 0, right: 30, bottom: 0 })
    readonly property alias form: form

    WebdavFormCtrl {
        id: form
        isEdit: page.isEdit
    }
    MyTextHolder { id: nameText }
    MyTextHolder { id: depictText }
    MyTextHolder { id: linkText; onTextChanged: form.setLinkText(text) }
    MyTextHolder { id: userText }
    MyTextHolder { id: passwdText }
    MyTextHolder { id: pemText }

    onRouteEntryIdChanged: {
        if (page.isEdit)
            form.webdav = page.routeArguments
        const w = form.webdav
        nameText.text = w.name
        depictText.text = w.depict
        linkText.text = w.link
        userText.text = w.username
        passwdText.text = w.passwd
        pemText.text = w.selfSignedCertPEM
    }

    function submit() {
        return new Promise((done, fail) => form.submit({
            name: nameText.text, depict: depictText.text, link: linkText.text,
            username: userText.text, passwd: passwdText.text, pem: pemText.text
        }).then(ok => {
            done()
            if (ok)
                page.close(true)
        }, fail))
    }
    function checkStatus() {
        form.checkStatus(linkText.text, userText.text, passwdText.text, pemText.text)
    }

    component Inputs: Column {
        spacing: MyScreen.u(10)
        MyInput {
            objectName: "webdavNameInput"
            width: parent.width
            holder: nameText
            labelText: "* 连接名称"
            hintText: "您可以随意起一个名称"
            errText: "限制1 ~ 2000个字符"
            regex: /^[\w\W]{1,2000}$/
            onSubmitted: page.submit()
        }
        MyInput {
            objectName: "webdavDepictInput"
            width: parent.width
            holder: depictText
            labelText: "描述"
            hintText: "给这个连接一些备注"
            countMaxLimit: 2000
            lines: 2
        }
        MyInput {
            objectName: "webdavLinkInput"
            width: parent.width
            holder: linkText
            labelText: "服务器链接"
            hintText: "webdav服务器的URL链接"
            countMaxLimit: 5000
            regex: /^http[s]?:\/\/.*$/
            onSubmitted: page.submit()
        }
        MyInput {
            objectName: "webdavUserInput"
            width: parent.width
            holder: userText
            labelText: "连接用户名"
            hintText: "登录webdav的用户名"
            countMaxLimit: 1000
            onSubmitted: page.submit()
        }
        MyInputPasswd {
            objectName: "webdavPasswdInput"
            width: parent.width
            holder: passwdText
            labelText: "连接密码"
            hintText: "登录webdav的密码"
            countMaxLimit: 1000
        }
        MyInput {
            objectName: "webdavPemInput"
            width: parent.width
            holder: pemText
            labelText: "自签名证书"
            hintText: "可选，用于验证保障连接安全性"
            countMaxLimit: 5000
            lines: 4
        }
    }

    component Controls: Column {
        spacing: MyScreen.u(10)
        MySettingTitleContentBlock {
            objectName: "webdavAccessBlock"
            width: parent.width
            title: "访问权限"
            description: form.accessTip
            MySwitchText {
                objectName: "webdavAccessSwitch"
                width: parent ? parent.width : 0
                values: [200, 0]
                texts: ["公开", "私密"]
                value: form.access
                change: v => { form.access = v }
            }
        }
        MySettingTitleContentBlock {
            objectName: "webdavStatusBlock"
            width: parent.width
            title: "帮助"
            Column {
                width: parent ? parent.width : 0
                spacing: MyScreen.u(20)
                MyTextCross {
                    objectName: "webdavCheckedLink"
                    width: parent.width
                    text: form.checkedLink
                    horizontalAlignment: Text.AlignHCenter
                    maxLines: 1
                    elide: Text.ElideMiddle
                }
                MyTextMain {
                    objectName: "webdavStatusLine"
                    width: parent.width
                    text: form.statusLine
                    fontSize: 45
                    horizontalAlignment: Text.AlignHCenter
                    maxLines: 1
                    elide: Text.ElideRight
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: MyScreen.u(50)
                    MyBtnHelp { url: form.helpUrl }
                    MyBtn {
                        objectName: "webdavCheckStatus"
                        text: "检查webdav状态"
                        tap: () => page.checkStatus()
                    }
                }
            }
        }
        MyBigBtn {
            objectName: "webdavSubmit"
            width: parent.width
            text: " " + MyViewStr.text(page.isEdit ? "btn_edit" : "btn_add") + " "
            asyncTap: () => page.submit()
        }
    }

    narrowBody: Component {
        MyScrollView {
            id: narrowView
            objectName: "webdavFormScroll"
            Inputs { width: narrowView.width }
            Controls { width: narrowView.width }
        }
    }
    wideBody: Component {
        MyScrollView {
            id: inputsView
            Inputs { width: inputsView.width }
        }
    }
    wideSecondaryBody: Component {
        MyScrollView {
            id: controlsView
            Controls { width: controlsView.width }
        }
    }
}
