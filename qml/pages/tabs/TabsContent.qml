import QtQuick
import Tesselo.Tabs

// The tab frame's content: the home tab for tab 0, the music tab for tab 1, an empty box
// otherwise. A switch builds the other page anew.
Loader {
    id: content
    objectName: "tabsContent"
    clip: true
    sourceComponent: TabsPageState.currentIndex === 0 ? home : TabsPageState.currentIndex === 1 ? music : null
    Component { id: home; HomePage {} }
    Component { id: music; MusicPage {} }
}
