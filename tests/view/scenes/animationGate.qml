import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

KitScene {
    id: scene
    MyAnimatedEnable {
        objectName: "gate"
        level: gateLevel
        staticComponent: Text { objectName: "static"; text: "s" }
        animatedComponent: Text { objectName: "animated"; text: "a" }
    }
}
