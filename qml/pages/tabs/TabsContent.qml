import QtQuick
import Tesselo.Tabs

// The tab frame's content: the home tab for tab 0, the music tab for tab 1, an empty box
// otherwise. A switch builds the other page anew.
Loader {
    id: content
    objectName: "tabsContent"
    clip: true
    // By file: only the shown tab's page is loaded at all.
    source: TabsPageState.currentIndex === 0 ? "HomePage.qml" : TabsPageState.currentIndex === 1 ? "MusicPage.qml" : ""
}
