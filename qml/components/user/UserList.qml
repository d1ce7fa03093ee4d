import QtQuick
import Tesselo.Stores
import Tesselo.Components

// The list of users the search page shows for a user search: over a list store of user rows
// ({uid, name, icon}), each row the user's avatar (160 units, corners of 40, border and shadows
// as the theme draws list pictures), the name over the uid, and a follow mark without an action.
// No check boxes, no dragging; a tap on a row does nothing. A list of more than 30 users lets go
// of each row's decoded avatar when the row goes away.
MyListWidget {
    id: users
    objectName: "userList"
    enableCheck: false
    enableDrop: false
    readonly property var lead: ThemeStore.mytheme.listLeadImg
    readonly property bool dropWhenGone: !!users.ctrl && !!users.ctrl.store && users.ctrl.store.count > 30

    itemLeading: Component {
        MyUserIcon {
            property var item
            objectName: "userListIcon"
            src: item ? item.icon : ""
            imageWidth: 160
            imageHeight: 160
            borderRadius: 40
            showBorder: users.lead.showBorder
            showShadow: users.lead.showShadow
            border: users.lead.border
            boxShadow: users.lead.boxShadow
            clearMemoryCacheWhenDispose: users.dropWhenGone
        }
    }
    itemInfo: Component {
        Column {
            property var item
            x: MyScreen.u(30)
            spacing: MyScreen.u(10)
            MyTextMain {
                objectName: "userListName"
                width: parent.width - MyScreen.u(30)
                text: parent.item ? parent.item.name : ""
                fontWeight: Font.Normal
                maxLines: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            MyTextCross {
                width: parent.width - MyScreen.u(30)
                text: parent.item ? String(parent.item.uid) : ""
                maxLines: 1
            }
        }
    }
    itemActions: Component {
        MyBtn {
            svgName: "userFollow_d"
            shadow: false
        }
    }
}
