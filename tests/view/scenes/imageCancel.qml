import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

KitScene {
    id: scene
    MyImage { imageWidth: 100; imageHeight: 100; src: MyImageKit.sourceText(MyImageKit.UrlLink, base + "/slow.png") }
}
