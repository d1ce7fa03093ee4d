import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

KitScene {
    id: scene
    Component { id: err; Text { objectName: "errorView"; text: "!" } }
    Row {
        MyImage { objectName: "emptyErr"; imageWidth: 100; imageHeight: 100; src: ""; errorComponent: err }
        MyImage { objectName: "emptyFallback"; imageWidth: 100; imageHeight: 100; src: "" }
        MyImage { objectName: "missing"; imageWidth: 100; imageHeight: 100
                  src: MyImageKit.sourceText(MyImageKit.UrlLink, base + "/missing.png") }
        MyImage { objectName: "missingErr"; imageWidth: 100; imageHeight: 100; errorComponent: err
                  src: MyImageKit.sourceText(MyImageKit.UrlLink, base + "/missing.png") }
    }
}
