import QtQuick
import QtQuick.Controls

// The tab frame: home (0) and music (1).
Page {
    id: tabs
    property int currentIndex: 1
    function toTabsPage(index) {
        if (index === 0 || index === 1)
            currentIndex = index
        return tabs
    }
    Label {
        anchors.centerIn: parent
        text: tabs.currentIndex === 0 ? "首页" : "音乐"
        font.pixelSize: 24
    }
}
