import QtQuick
import Tesselo.Components

// The progress row: the position in a box 200 units wide, the seek bar (left to right) in the
// rest, the duration in a box 200 units wide; 70 units high and as wide as its parent.
Row {
    id: root
    width: parent ? parent.width : MyScreen.u(1000)
    height: MyScreen.u(70)
    AudioProgressCurrent {
        objectName: "progressCurrent"
        width: MyScreen.u(200)
        height: parent.height
    }
    AudioProgressBase {
        objectName: "progressBar"
        width: root.width - 2 * MyScreen.u(200)
        height: parent.height
    }
    AudioProgressDuration {
        objectName: "progressDuration"
        width: MyScreen.u(200)
        height: parent.height
    }
}
