import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

KitScene {
    id: scene
    property var reports: []
    property real gain: 7
    Column {
        width: 600
        MyProgressBase { objectName: "track"; width: 600; tap: (fx, fy, d) => scene.reports.push([fx, d]); MyProgressBar { objectName: "full"; length: 1.5 } }
        MyProgressBase { width: 600; MyProgressBar { objectName: "empty"; length: -0.2 } }
        MyVerticalSlider { objectName: "eq"; width: 600; gain: scene.gain; setter: g => scene.gain = g }
    }
}
