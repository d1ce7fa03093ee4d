import QtQuick
import Tesselo.Components

// The root of the kit's test scenes: half a pixel per design unit.
Item {
    id: scene
    width: 720
    height: 720
    Binding { target: MyScreen; property: "windowWidth"; value: 540 }
    Binding { target: MyScreen; property: "windowHeight"; value: 960 }
}
