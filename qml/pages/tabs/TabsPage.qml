import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Components

// The tab frame: home (0) and music (1). The selected tab lives in the navigator, so the start-up
// sequence and the "/home/*" routes select it without reaching into the view. The menu button
// opens the side drawer, whose "设置" button opens "/setting".
Page {
    id: tabs
    readonly property int currentIndex: MyRoute.tabsIndex
    function toTabsPage(index) {
        MyRoute.selectTab(index)
        return tabs
    }
    background: null

    MyBtn {
        objectName: "drawerButton"
        x: MyScreen.u(40)
        y: MyScreen.u(40)
        svgName: "block"
        shadow: false
        tap: () => drawer.open()
    }
    Label {
        objectName: "tabLabel"
        anchors.centerIn: parent
        text: tabs.currentIndex === 0 ? MyViewStr.texts.tabs_home : "音乐"
        font.pixelSize: 24
    }

    // The side drawer: a panel over the tab frame, closed by a tap beside it.
    Item {
        id: drawer
        objectName: "mainDrawer"
        property bool opened: false
        property bool used: false   // no slide before the first opening
        function open() { used = true; opened = true }
        function close() { opened = false }
        anchors.fill: parent
        visible: opened || slide.running
        Rectangle {
            anchors.fill: parent
            color: "black"
            opacity: drawer.opened ? 0.3 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            MouseArea { anchors.fill: parent; enabled: drawer.opened; onClicked: drawer.close() }
        }
        Rectangle {
            id: panel
            width: Math.min(tabs.width * 0.8, MyScreen.u(700))
            height: parent.height
            x: drawer.opened ? 0 : -width
            Behavior on x { enabled: drawer.used; NumberAnimation { id: slide; duration: 200; easing.type: Easing.OutCubic } }
            color: MyKitTheme.theme.backgroundColor
            MouseArea { anchors.fill: parent }   // taps on the panel stay on it
            Column {
                anchors.fill: parent
                anchors.margins: MyScreen.u(50)
                spacing: MyScreen.u(40)
                MyTextMain { text: MyViewStr.texts.main_title; fontSize: 70 }
                MyBtn {
                    objectName: "drawerSetting"
                    svgName: "setting"
                    text: "设置"
                    tap: () => { drawer.close(); MyRoute.toNamed("/setting") }
                }
            }
        }
    }
}
