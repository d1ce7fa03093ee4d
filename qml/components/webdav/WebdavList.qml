import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The list of the user's WebDAV connections (WebdavPage.buildMyWebdavList), bound to
// WebdavStore: a row shows the name, its description below when there is one, the tag "公开" or
// "私有", and outside edit mode an "edit" button. The bar's add button and the empty view's
// "添加连接" open the add page; pull-to-refresh reloads; removal asks, then removes the ticked
// connections on the service. Without a signed-in user the list says "请先登录账号".
//
// Properties: onItemTap (function(record, index); none: the row opens its folders).
MyListWidget {
    id: webdavList
    objectName: "webdavList"

    property var onItemTap: null
    readonly property alias listCtrl: ctrl

    controller: WebdavListCtrl {
        id: ctrl
        itemTapHook: webdavList.onItemTap
    }

    itemInfo: Component {
        Column {
            id: info
            property var item
            x: MyScreen.u(30)
            width: parent ? parent.width - x : 0
            spacing: MyScreen.u(10)
            MyTextMain {
                objectName: "webdavName"
                width: info.width
                text: info.item ? info.item.name : ""
                fontWeight: Font.Normal
                horizontalAlignment: Text.AlignLeft
                maxLines: 1
                elide: Text.ElideRight
            }
            MyTextCross {
                objectName: "webdavDepict"
                visible: !!info.item && info.item.depict !== ""
                width: info.width
                text: info.item ? info.item.depict : ""
                horizontalAlignment: Text.AlignLeft
                maxLines: 1
                elide: Text.ElideRight
            }
        }
    }
    itemTags: Component {
        Item {
            property var item
            readonly property string tag: !item ? "" : item.access === 200 ? "公开" : item.access === 0 ? "私有" : ""
            width: tagView.visible ? tagView.width : 0
            height: tagView.height
            MyTag {
                id: tagView
                objectName: "webdavAccessTag"
                visible: parent.tag !== ""
                text: parent.tag
            }
        }
    }
    itemActions: Component {
        Item {
            property var item
            property int index
            property bool editing
            width: editing ? 0 : editBtn.width
            height: editBtn.height
            MyBtn {
                id: editBtn
                objectName: "webdavEdit"
                visible: !parent.editing
                shadow: false
                size: 100
                svgName: "edit"
                asyncTap: () => new Promise((done, fail) => ctrl.editTap(parent.index).then(done, fail))
            }
        }
    }
    empty: Component {
        Item {
            objectName: "webdavEmpty"
            width: parent ? parent.width : 0
            height: MyScreen.u(ctrl.signedIn ? 600 : 400)
            MyTextCross {
                visible: !ctrl.signedIn
                anchors.centerIn: parent
                text: "请先登录账号"
            }
            Column {
                visible: ctrl.signedIn
                anchors.centerIn: parent
                spacing: MyScreen.u(50)
                MyTextCross {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "空空如也~"
                }
                MyBtn {
                    objectName: "webdavAddEmpty"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "添加连接"
                    svgName: "addition"
                    asyncTap: () => new Promise((done, fail) => ctrl.addTap().then(done, fail))
                }
            }
        }
    }
}
