import QtQuick
import QtQuick.Controls
import Tesselo.View
import Tesselo.Components

KitScene {
    id: scene
    readonly property string cover: MyImageKit.sourceText(MyImageKit.Asset, "images/gravatar.png")
    function push() { stack.push(second) }
    function flying() { return MyHero.flying }

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Rectangle {
            MyImage { objectName: "from"; x: 10; y: 10; imageWidth: 100; imageHeight: 100; animationTag: "cover"; src: scene.cover }
        }
    }
    Component {
        id: second
        Rectangle {
            MyImage { objectName: "to"; x: 300; y: 300; imageWidth: 300; imageHeight: 300; animationTag: "cover"; src: scene.cover }
        }
    }
}
