import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

KitScene {
    id: scene
    property int picked: -1
    Item {
        objectName: "box"
        width: 600
        height: 200
        MySwitchText { objectName: "text"; values: [1, 2, 3]; texts: ["一", "二", "三"]; value: 9; change: v => scene.picked = v }
    }
    MySwitchBool { objectName: "off"; y: 300; value: false }
    MySwitchBool { objectName: "on"; y: 400; value: true }
}
