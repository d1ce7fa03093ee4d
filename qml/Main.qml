import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Stores

// The root view: the application frame once the once-only initialisation is done, an empty
// placeholder before. A rebuild request reloads the frame.
ApplicationWindow {
    id: root
    title: "Tesselo"
    width: 960
    height: 540
    color: ThemeStore.backgroundColor

    Loader {
        id: frameLoader
        anchors.fill: parent
        active: MyApp.hasInitDone
        sourceComponent: AppFrame {}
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
