import QtQuick
import Tesselo.Stores
import Tesselo.Components

// The loading cover over a video: while a source takes longer than 700 ms to open (the cover
// icon's shared loading flag), a grey veil fills the parent with four white dots turning in the
// middle; it never takes a pointer event.
//
// Properties: size (design units: the dots' size).
Loader {
    id: root
    property real size: 200
    anchors.fill: parent
    active: AudioIconCtrl.isLoading
    sourceComponent: Rectangle {
        objectName: "videoLoading"
        color: Qt.rgba(0x65 / 255, 0x6d / 255, 0x78 / 255, 0.5)
        MyLoadingDots {
            anchors.centerIn: parent
            color: "white"
            size: Math.min(MyScreen.u(root.size), parent.width - 2 * MyScreen.u(root.size) / 10)
        }
    }
}
