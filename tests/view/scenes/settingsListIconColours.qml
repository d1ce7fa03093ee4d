import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

KitScene {
    id: scene
    MySimpleListController {
        id: rows
        Component.onCompleted: {
            const list = []
            for (let i = 0; i < 7; ++i)
                list.push(MySettingListItemData.make({ leaderSvgName: "help", title: "行 " + i }))
            list.push(MySettingListItemData.make({ title: "无图标" }))
            update_list(list)
        }
    }
    MySettingList { objectName: "list"; width: 600; controller: rows }
}
