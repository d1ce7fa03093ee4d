import QtQuick
import Tesselo.Stores
import Tesselo.Components

// Every decoration builder of the active theme, each on a labelled box over the theme's background.
// With gradientsHidden every gradient keeps its stops but turns transparent: the page then shows
// what lies under the gradients, from which a test computes what each gradient must show.
Rectangle {
    id: gallery
    width: 1280
    height: 800
    color: ThemeStore.mytheme.backgroundColor

    readonly property var t: ThemeStore.mytheme
    readonly property real u: 0.5
    property bool gradientsHidden: false

    function shown(d) {
        if (!gradientsHidden || !d || !d.gradient)
            return d
        const g = Object.assign({}, d.gradient, { colors: d.gradient.colors.map(() => "transparent") })
        return Object.assign({}, d, { gradient: g })
    }

    component Cell: Item {
        property string label
        property var decoration
        property real boxWidth: 120
        property real boxHeight: 120
        default property alias extra: holder.data
        width: 200
        height: 200
        MyBoxDecoration {
            objectName: "deco_" + parent.label
            x: (parent.width - width) / 2
            y: 30
            width: parent.boxWidth
            height: parent.boxHeight
            decoration: gallery.shown(parent.decoration)
        }
        Item { id: holder; anchors.fill: parent }
        Text {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.label
            color: gallery.t.textMainColor
            font.pixelSize: 13
        }
    }

    function shadows(list) { return list === null ? null : { empty: false, shadows: list, radius: 0, circle: false } }

    Flow {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 8
        Cell { label: "appbarShadow"; boxWidth: 180; boxHeight: 60; decoration: gallery.shadows(gallery.t.appbarShadow(60, gallery.u)) }
        Cell { label: "imageShadowBuilder"; decoration: gallery.shadows(gallery.t.imageShadowBuilder(120, gallery.u)) }
        Cell { label: "iconCircelShadow"; decoration: gallery.shadows(gallery.t.iconCircelShadow(120, gallery.u)) }
        Cell { label: "iconRectShadow"; decoration: gallery.shadows(gallery.t.iconRectShadow(120, gallery.u)) }
        Cell { label: "btnDecoration"; boxWidth: 160; boxHeight: 64; decoration: gallery.t.btnDecoration(64, 160, false, false, gallery.u) }
        Cell { label: "btnDecoration circle"; boxWidth: 96; boxHeight: 96; decoration: gallery.t.btnDecoration(96, 96, true, false, gallery.u) }
        Cell { label: "btnDecoration choice"; boxWidth: 96; boxHeight: 96; decoration: gallery.t.btnDecoration(96, 96, false, true, gallery.u) }
        Cell { label: "btnSelectDecoration"; boxWidth: 160; boxHeight: 64; decoration: gallery.t.btnSelectDecoration(64, 160, false, false, gallery.u) }
        Cell { label: "inputDecoration"; boxWidth: 180; boxHeight: 56; decoration: gallery.t.inputDecoration(56, gallery.u) }
        Cell { label: "listBoxItem selected"; boxWidth: 180; boxHeight: 90; decoration: gallery.t.listBoxItemDecoration(true, 90, gallery.u) }
        Cell { label: "listBoxItem"; boxWidth: 180; boxHeight: 90; decoration: gallery.t.listBoxItemDecoration(false, 90, gallery.u) }
        Cell { label: "gridBoxItem selected"; decoration: gallery.t.gridBoxItemDecoration(true, gallery.u) }
        Cell { label: "gridBoxItem"; decoration: gallery.t.gridBoxItemDecoration(false, gallery.u) }
        Cell { label: "icon circle"; decoration: gallery.t.iconDecoration.circleDecorationOf(120, gallery.u) }
        Cell { label: "icon rect"; decoration: gallery.t.iconDecoration.rectDecorationOf(20, 120, gallery.u) }
        Cell {
            label: "progress"; boxWidth: 180; boxHeight: 24
            decoration: gallery.t.progressStyle.decorationOf(gallery.u)
            MyBoxDecoration {
                x: 10; y: 30; width: 180; height: 24
                decoration: gallery.t.progressStyle.foregroundDecorationOf(gallery.u)
            }
        }
        Cell {
            label: "favoryList"; boxWidth: 180; boxHeight: 110
            decoration: gallery.t.favoryListStyle.decorationOf(gallery.u)
            MyBoxDecoration {
                x: 10; y: 30; width: 180; height: 110
                decoration: gallery.t.favoryListStyle.foregroundDecorationOf(gallery.u)
            }
        }
        Cell {
            label: "progress bar"; boxWidth: 180; boxHeight: 24
            decoration: !gallery.t.progressStyle.gradient ? null
                        : { empty: false, gradient: gallery.t.progressStyle.gradient, radius: 12, circle: false, shadows: [] }
        }
        Cell {
            label: "backgroundGradient"; boxWidth: 180; boxHeight: 110
            decoration: gallery.t.backgroundGradient === null ? null
                        : { empty: false, gradient: gallery.t.backgroundGradient, radius: 0, circle: false, shadows: [] }
        }
    }
}
