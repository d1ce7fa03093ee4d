import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Components

// The tab frame: home (0) and music (1). The selected tab lives in the navigator, so the start-up
// sequence and the "/home/*" routes select it without reaching into the view.
Page {
    id: tabs
    readonly property int currentIndex: MyRoute.tabsIndex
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
    // The way to the local songs until the music tab lists its entries.
    MyBtn {
        objectName: "tabLocalSongs"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.verticalCenter
        anchors.topMargin: 60
        svgName: "music"
        text: "本地歌曲"
        tap: () => MyRoute.toNamed("/songs/local")
    }
}
