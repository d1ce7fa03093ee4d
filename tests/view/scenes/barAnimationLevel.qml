import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

KitScene {
    id: scene
    property real length: 0.2
                            MyProgressBase { width: 600; MyProgressBar { objectName: "bar"; length: scene.length } }
}
