import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Components

// The tab frame: home (0) and music (1). The selected tab lives in the navigator, so the start-up
// sequence and the "/home/*" routes select it without reaching into the view.
//
// The playing-song button stands in a bottom bar (320 units high) when the page is taller than
// wide, else in a side rail (400 units wide) at the right edge, sized from the height H: B = H − 500
// units, less 150 more above 1200 units, at most 400 units; the button's side is B − 30.
Page {
    id: tabs
    readonly property int currentIndex: MyRoute.tabsIndex
    readonly property bool column: width < height
    function toTabsPage(index) {
        MyRoute.selectTab(index)
        return tabs
    }
    Label {
        objectName: "tabLabel"
        anchors.centerIn: parent
        text: tabs.currentIndex === 0 ? MyViewStr.texts.tabs_home : "音乐"
        font.pixelSize: 24
    }

    readonly property real _h: height
    readonly property real _railSide: {
        let b = _h - MyScreen.u(500) - (_h > MyScreen.u(1200) ? MyScreen.u(150) : 0)
        return Math.max(MyScreen.u(60), Math.min(b, MyScreen.u(400)) - 30)
    }
    Item {
        objectName: "tabsNavigation"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: tabs.column ? parent.width : MyScreen.u(400)
        height: tabs.column ? MyScreen.u(320) : parent.height
        PlayingSongButton {
            objectName: "playingSongButton"
            anchors.centerIn: parent
            side: tabs.column ? MyScreen.u(270) : tabs._railSide
        }
    }
}
