import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// A song list as the song pages will show one: cover, name and artist, an album tag and a row
// button, over a C++ list controller (`ctrl`, set by the test).
MyListWidget {
    id: list
    objectName: "songList"
    property var songCtrl: null
    controller: songCtrl

    itemLeading: Component {
        Item {
            property bool grid
            width: MyScreen.u(grid ? 600 : 160)
            height: width
            MySvgImage { anchors.centerIn: parent; name: "songIcon"; size: parent.width / MyScreen.factor }
        }
    }
    itemInfo: Component {
        Column {
            property var item
            property bool selected
            x: 30 * MyScreen.factor
            spacing: 10 * MyScreen.factor
            Text {
                width: parent.width - 30 * MyScreen.factor
                text: item.name
                color: selected ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                font.pixelSize: 42 * MyScreen.factor
                elide: Text.ElideRight
            }
            Text {
                width: parent.width - 30 * MyScreen.factor
                text: item.artist + " · " + item.album
                color: ThemeStore.mytheme.textCrossColor
                font.pixelSize: 34 * MyScreen.factor
                elide: Text.ElideRight
            }
        }
    }
    itemTags: Component {
        MyTag {
            property var item
            text: item.sid % 3 === 0 ? "本地" : "flac"
        }
    }
    itemActions: Component {
        Item {
            width: menuBtn.width
            height: menuBtn.height
            MyBtn { id: menuBtn; shadow: false; svgName: "menu"; size: 100; tap: () => {} }
        }
    }
    header: Component {
        Text {
            text: "我的歌单 · 10000 首"
            color: ThemeStore.mytheme.textTitleColor
            font.pixelSize: 52 * MyScreen.factor
            font.bold: true
            height: 100 * MyScreen.factor
        }
    }
}
