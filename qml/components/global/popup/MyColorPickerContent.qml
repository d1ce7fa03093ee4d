import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components

// The colour sheet's picker over `sheet` (MyColorSheet_c): two pages, "推荐" (primary colours and
// the shades of the chosen one) and "自定义选色盘" (a colour wheel with a brightness slider); the
// colour code as text that can be edited; the recent colours. Every change goes to
// sheet.setColor at once.
Flickable {
    id: picker
    property var sheet: null
    readonly property color current: sheet ? sheet.color : "white"
    contentHeight: body.implicitHeight
    clip: true
    boundsBehavior: Flickable.DragAndOvershootBounds

    // Primary colours and their shades (50 … 900).
    readonly property var primaries: [
        ["#FFEBEE", "#FFCDD2", "#EF9A9A", "#E57373", "#EF5350", "#F44336", "#E53935", "#D32F2F", "#C62828", "#B71C1C"],
        ["#FCE4EC", "#F8BBD0", "#F48FB1", "#F06292", "#EC407A", "#E91E63", "#D81B60", "#C2185B", "#AD1457", "#880E4F"],
        ["#F3E5F5", "#E1BEE7", "#CE93D8", "#BA68C8", "#AB47BC", "#9C27B0", "#8E24AA", "#7B1FA2", "#6A1B9A", "#4A148C"],
        ["#E8EAF6", "#C5CAE9", "#9FA8DA", "#7986CB", "#5C6BC0", "#3F51B5", "#3949AB", "#303F9F", "#283593", "#1A237E"],
        ["#E3F2FD", "#BBDEFB", "#90CAF9", "#64B5F6", "#42A5F5", "#2196F3", "#1E88E5", "#1976D2", "#1565C0", "#0D47A1"],
        ["#E0F7FA", "#B2EBF2", "#80DEEA", "#4DD0E1", "#26C6DA", "#00BCD4", "#00ACC1", "#0097A7", "#00838F", "#006064"],
        ["#E0F2F1", "#B2DFDB", "#80CBC4", "#4DB6AC", "#26A69A", "#009688", "#00897B", "#00796B", "#00695C", "#004D40"],
        ["#E8F5E9", "#C8E6C9", "#A5D6A7", "#81C784", "#66BB6A", "#4CAF50", "#43A047", "#388E3C", "#2E7D32", "#1B5E20"],
        ["#F9FBE7", "#F0F4C3", "#E6EE9C", "#DCE775", "#D4E157", "#CDDC39", "#C0CA33", "#AFB42B", "#9E9D24", "#827717"],
        ["#FFFDE7", "#FFF9C4", "#FFF59D", "#FFF176", "#FFEE58", "#FFEB3B", "#FDD835", "#FBC02D", "#F9A825", "#F57F17"],
        ["#FFF8E1", "#FFECB3", "#FFE082", "#FFD54F", "#FFCA28", "#FFC107", "#FFB300", "#FFA000", "#FF8F00", "#FF6F00"],
        ["#FBE9E7", "#FFCCBC", "#FFAB91", "#FF8A65", "#FF7043", "#FF5722", "#F4511E", "#E64A19", "#D84315", "#BF360C"],
        ["#EFEBE9", "#D7CCC8", "#BCAAA4", "#A1887F", "#8D6E63", "#795548", "#6D4C41", "#5D4037", "#4E342E", "#3E2723"],
        ["#FAFAFA", "#F5F5F5", "#EEEEEE", "#E0E0E0", "#BDBDBD", "#9E9E9E", "#757575", "#616161", "#424242", "#212121"],
        ["#ECEFF1", "#CFD8DC", "#B0BEC5", "#90A4AE", "#78909C", "#607D8B", "#546E7A", "#455A64", "#37474F", "#263238"]
    ]
    property int primary: 4
    property int page: 0

    function pick(c) { if (sheet) sheet.setColor(c) }

    component Swatch: Rectangle {
        id: swatch
        property color swatchColor
        property bool chosen: Qt.colorEqual(swatchColor, picker.current)
        signal picked()
        width: MyScreen.u(90)
        height: width
        radius: width / 2
        color: swatchColor
        border.width: chosen ? MyScreen.u(8) : 1
        border.color: chosen ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.borderColor
        TapHandler { onTapped: swatch.picked() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    Column {
        id: body
        width: picker.width
        spacing: MyScreen.u(30)
        topPadding: MyScreen.u(10)
        bottomPadding: MyScreen.u(30)

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScreen.u(60)
            Repeater {
                model: ["推荐", "自定义选色盘"]
                MyTextMain {
                    required property string modelData
                    required property int index
                    text: modelData
                    fontSize: 45
                    opacity: picker.page === index ? 1 : 0.45
                    TapHandler { onTapped: picker.page = index }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
        }

        // "推荐": the primaries, then the shades of the chosen one.
        Column {
            visible: picker.page === 0
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScreen.u(30)
            Flow {
                width: Math.min(picker.width - MyScreen.u(100), 8 * MyScreen.u(120))
                spacing: MyScreen.u(30)
                Repeater {
                    model: picker.primaries.length
                    Swatch {
                        required property int index
                        swatchColor: picker.primaries[index][5]
                        onPicked: { picker.primary = index; picker.pick(swatchColor) }
                    }
                }
            }
            Flow {
                width: Math.min(picker.width - MyScreen.u(100), 8 * MyScreen.u(120))
                spacing: MyScreen.u(30)
                Repeater {
                    model: picker.primaries[picker.primary]
                    Swatch {
                        required property string modelData
                        swatchColor: modelData
                        onPicked: picker.pick(swatchColor)
                    }
                }
            }
        }

        // "自定义选色盘": hue around the wheel, saturation from the centre out, brightness below.
        Column {
            visible: picker.page === 1
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScreen.u(30)
            property real value: picker.current.hsvValue > 0 ? picker.current.hsvValue : 1
            Item {
                id: wheel
                width: Math.min(picker.width - MyScreen.u(100), MyScreen.u(600))
                height: width
                anchors.horizontalCenter: parent.horizontalCenter
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeWidth: 0
                        strokeColor: "transparent"
                        fillGradient: ConicalGradient {
                            centerX: wheel.width / 2; centerY: wheel.height / 2; angle: 0
                            GradientStop { position: 0.000; color: "#FF0000" }
                            GradientStop { position: 0.167; color: "#FF00FF" }
                            GradientStop { position: 0.333; color: "#0000FF" }
                            GradientStop { position: 0.500; color: "#00FFFF" }
                            GradientStop { position: 0.667; color: "#00FF00" }
                            GradientStop { position: 0.833; color: "#FFFF00" }
                            GradientStop { position: 1.000; color: "#FF0000" }
                        }
                        PathAngleArc { centerX: wheel.width / 2; centerY: wheel.height / 2; radiusX: wheel.width / 2; radiusY: wheel.height / 2; startAngle: 0; sweepAngle: 360 }
                    }
                    ShapePath {
                        strokeWidth: 0
                        strokeColor: "transparent"
                        fillGradient: RadialGradient {
                            centerX: wheel.width / 2; centerY: wheel.height / 2; centerRadius: wheel.width / 2
                            focalX: centerX; focalY: centerY
                            GradientStop { position: 0; color: "#FFFFFFFF" }
                            GradientStop { position: 1; color: "#00FFFFFF" }
                        }
                        PathAngleArc { centerX: wheel.width / 2; centerY: wheel.height / 2; radiusX: wheel.width / 2; radiusY: wheel.height / 2; startAngle: 0; sweepAngle: 360 }
                    }
                }
                function pickAt(p, value) {
                    const dx = p.x - width / 2, dy = p.y - height / 2
                    const r = Math.min(1, Math.sqrt(dx * dx + dy * dy) / (width / 2))
                    let hue = Math.atan2(-dy, dx) / (2 * Math.PI)
                    if (hue < 0) hue += 1
                    picker.pick(Qt.hsva(hue, r, value, 1))
                }
                TapHandler { onTapped: (point) => wheel.pickAt(point.position, parent.value) }
                DragHandler { target: null; onCentroidChanged: if (active) wheel.pickAt(centroid.position, parent.value) }
            }
            Slider {
                width: wheel.width
                from: 0; to: 1
                value: parent.value
                onMoved: picker.pick(Qt.hsva(Math.max(0, picker.current.hsvHue), Math.max(0, picker.current.hsvSaturation), value, 1))
            }
        }

        // The colour code, editable.
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScreen.u(30)
            Rectangle {
                width: MyScreen.u(90); height: width; radius: width / 2
                color: picker.current
                border.width: 1
                border.color: ThemeStore.mytheme.borderColor
                anchors.verticalCenter: parent.verticalCenter
            }
            TextField {
                id: code
                objectName: "colorCode"
                anchors.verticalCenter: parent.verticalCenter
                width: MyScreen.u(420)
                font.pixelSize: MyScreen.u(40)
                color: ThemeStore.mytheme.textCrossColor
                text: picker.sheet ? picker.sheet.colorText(picker.current) : ""
                selectByMouse: true
                onAccepted: if (!picker.sheet.setColorText(text)) text = picker.sheet.colorText(picker.current)
            }
        }

        // Recent colours.
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: MyScreen.u(30)
            visible: recent.count > 0
            Repeater {
                id: recent
                model: picker.sheet ? picker.sheet.recent : []
                Swatch {
                    required property color modelData
                    swatchColor: modelData
                    onPicked: picker.pick(swatchColor)
                }
            }
        }
    }
}
