import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

KitScene {
    id: scene
    MyObs { id: auto; value: false }
    function autoValue() { return auto.value }
    MySimpleListController {
        id: rows
        Component.onCompleted: update_list([
            MySettingListItemData.buildSwitchBoolObx(auto, "自动播放", "说明"),
            MySettingListItemData.buildSwitchBoolGetBuilder(flagStore, s => s.flag, "旗", s => s.setFlag(!s.flag))
        ])
    }
    MySettingList { width: 600; controller: rows }
}
