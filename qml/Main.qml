import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The root view: a frameless window with the program's own title bar (MyWindowBase) around the
// application frame once the once-only initialisation is done, an empty placeholder before.
// A rebuild request reloads the frame.
ApplicationWindow {
    id: root
    title: "Tesselo"
    width: 960
    height: 540
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "transparent"

    MyWindowBase {
        anchors.fill: parent

        Loader {
            id: frameLoader
            anchors.fill: parent
            active: MyApp.hasInitDone
            sourceComponent: AppFrame {}
        }
    }

    Connections {
        target: GlobalStore
        function onRebuildRequested() {
            frameLoader.active = false
            frameLoader.active = Qt.binding(() => MyApp.hasInitDone)
        }
    }

    Component.onCompleted: MyApp.initMaterialApp()
}
