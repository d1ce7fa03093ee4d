import QtQuick
import QtQuick.Shapes

// Draws one theme decoration under (or over) the content of a box: every button, input, row and
// card decorates itself with this item, filling the box it decorates.
//
//   MyBoxDecoration {
//       anchors.fill: parent
//       decoration: ThemeStore.mytheme.listBoxItemDecoration(selected, height, MyScreen.factor)
//   }
//
// API (kept stable; new properties are only added):
//   decoration      — what a theme builder gives (MyBoxDecoration_c::toVariant): null, or an object
//                     {empty, color, gradient, border, radius, circle, shadows}
//   drawsSomething  — read-only: the decoration shows anything at all
//
// How it draws, chosen for software and llvmpipe rendering: each soft shadow is a BorderImage over
// a nine-patch texture of the "myshadow" image provider (rendered once per corner radius, blur and
// colour, shared by every box of that kind); sharp shadows, the fill, the border and the corner
// radius are Rectangles; an angled gradient is a Shape. No layer, ShaderEffect or graphical effect.
// Shadows are painted in their list order under the fill, the border over the fill, all inside
// this item's stacking (put it first among the box's children). A decoration that draws nothing
// (null, or all of it transparent, as every unselected list row) creates no child item at all.
Item {
    id: root

    property var decoration: null
    readonly property bool drawsSomething: !!decoration && decoration.empty === false

    // Device pixels per logical pixel: shadow textures are made in whole device pixels.
    readonly property real devicePixelRatio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1

    property Item _content: null

    onDrawsSomethingChanged: _sync()
    Component.onCompleted: _sync()
    Component.onDestruction: if (_content) _content.destroy()

    function _sync() {
        if (drawsSomething && !_content)
            _content = contentComponent.createObject(root)
        else if (!drawsSomething && _content) {
            _content.destroy()
            _content = null
        }
    }

    function _hex(c) {
        // "aarrggbb" of a colour.
        const h = v => ("0" + Math.round(v * 255).toString(16)).slice(-2)
        return h(c.a) + h(c.r) + h(c.g) + h(c.b)
    }

    // Where a blurred shadow's image lies and which texture it uses, for a box of w × h.
    function _blurLayout(s, w, h, circle, radius, dpr) {
        const spread = s.spread
        let bw = w + 2 * spread, bh = h + 2 * spread
        let bx = s.dx - spread, by = s.dy - spread
        if (circle) {
            const d = Math.min(bw, bh)
            bx += (bw - d) / 2
            by += (bh - d) / 2
            bw = d
            bh = d
        }
        if (bw <= 0 || bh <= 0)
            return { ok: false }
        const blur = Math.max(0, Math.round(s.blur * dpr))
        const sigma = blur > 0 ? blur * 0.57735 + 0.5 : 0
        const m = Math.ceil(3 * sigma)
        const color = _hex(s.color)
        const dw = Math.round(bw * dpr), dh = Math.round(bh * dpr)
        const margin = m / dpr
        const geometry = { ok: true, x: bx - margin, y: by - margin, w: bw + 2 * margin, h: bh + 2 * margin }
        if (circle) {
            geometry.source = "image://myshadow/c/" + dw + "/" + blur + "/" + color
            geometry.border = 0
            return geometry
        }
        const r = Math.round(Math.min(radius, bw / 2, bh / 2) * dpr)
        if (dw >= 2 * (r + m) && dh >= 2 * (r + m)) {
            geometry.source = "image://myshadow/n/" + r + "/" + blur + "/" + color
            geometry.border = (2 * m + r) / dpr
        } else {
            geometry.source = "image://myshadow/e/" + r + "/" + blur + "/" + color + "/" + dw + "/" + dh
            geometry.border = 0
        }
        return geometry
    }

    Component {
        id: contentComponent

        Item {
            id: content
            anchors.fill: parent
            readonly property var d: root.decoration
            readonly property bool circle: !!d && d.circle === true
            readonly property real boxRadius: circle ? Math.min(width, height) / 2 : (d ? Math.min(d.radius, width / 2, height / 2) : 0)
            readonly property var shadows: d && d.shadows ? d.shadows : []
            readonly property var gradient: d && d.gradient ? d.gradient : null
            readonly property bool angled: !!gradient && gradient.orientation === "angled"
            readonly property var border: d && d.border ? d.border : null

            // The gradient's colour at stop i, repeating the last colour past the end.
            function stopColor(i) { return gradient.colors[Math.min(i, gradient.colors.length - 1)] }
            function stopPosition(i) { return i < gradient.stops.length ? gradient.stops[i] : 1 }

            Repeater {
                model: content.shadows.filter(s => s.blur > 0)
                delegate: BorderImage {
                    required property var modelData
                    readonly property var g: root._blurLayout(modelData, content.width, content.height, content.circle,
                                                              content.boxRadius, root.devicePixelRatio)
                    visible: g.ok
                    z: modelData.z
                    x: g.ok ? g.x : 0
                    y: g.ok ? g.y : 0
                    width: g.ok ? g.w : 0
                    height: g.ok ? g.h : 0
                    source: g.ok ? g.source : ""
                    border.left: g.ok ? g.border : 0
                    border.right: g.ok ? g.border : 0
                    border.top: g.ok ? g.border : 0
                    border.bottom: g.ok ? g.border : 0
                    horizontalTileMode: BorderImage.Stretch
                    verticalTileMode: BorderImage.Stretch
                }
            }

            Repeater {
                model: content.shadows.filter(s => !(s.blur > 0))
                delegate: Rectangle {
                    required property var modelData
                    readonly property real side: Math.min(content.width, content.height) + 2 * modelData.spread
                    z: modelData.z
                    x: content.circle ? (content.width - side) / 2 + modelData.dx : modelData.dx - modelData.spread
                    y: content.circle ? (content.height - side) / 2 + modelData.dy : modelData.dy - modelData.spread
                    width: content.circle ? side : content.width + 2 * modelData.spread
                    height: content.circle ? side : content.height + 2 * modelData.spread
                    radius: content.circle ? side / 2 : content.boxRadius
                    color: modelData.color
                    antialiasing: radius > 0
                }
            }

            // Fill, straight gradient and border in one rectangle; an angled gradient is a Shape
            // under a rectangle that draws only the border.
            Rectangle {
                z: 1000
                anchors.fill: parent
                radius: content.boxRadius
                antialiasing: radius > 0
                color: content.gradient || !content.d || content.d.color === undefined ? "transparent" : content.d.color
                gradient: content.gradient && !content.angled ? straightGradient : null
                border.width: content.border ? content.border.width : 0
                border.color: content.border ? content.border.color : "transparent"
                visible: !content.angled || content.border !== null

                Gradient {
                    id: straightGradient
                    orientation: content.gradient && content.gradient.orientation === "vertical" ? Gradient.Vertical : Gradient.Horizontal
                    GradientStop { position: content.gradient ? content.stopPosition(0) : 0; color: content.gradient ? content.stopColor(0) : "transparent" }
                    GradientStop { position: content.gradient ? content.stopPosition(1) : 1; color: content.gradient ? content.stopColor(1) : "transparent" }
                    GradientStop { position: content.gradient ? content.stopPosition(2) : 1; color: content.gradient ? content.stopColor(2) : "transparent" }
                    GradientStop { position: content.gradient ? content.stopPosition(3) : 1; color: content.gradient ? content.stopColor(3) : "transparent" }
                }
            }

            Loader {
                z: 999
                anchors.fill: parent
                active: content.angled
                sourceComponent: Shape {
                    id: shape
                    readonly property real r: content.boxRadius
                    ShapePath {
                        strokeWidth: -1
                        strokeColor: "transparent"
                        fillGradient: LinearGradient {
                            x1: content.gradient.x1 * shape.width
                            y1: content.gradient.y1 * shape.height
                            x2: content.gradient.x2 * shape.width
                            y2: content.gradient.y2 * shape.height
                            GradientStop { position: content.stopPosition(0); color: content.stopColor(0) }
                            GradientStop { position: content.stopPosition(1); color: content.stopColor(1) }
                            GradientStop { position: content.stopPosition(2); color: content.stopColor(2) }
                            GradientStop { position: content.stopPosition(3); color: content.stopColor(3) }
                        }
                        startX: shape.r; startY: 0
                        PathLine { x: shape.width - shape.r; y: 0 }
                        PathArc { x: shape.width; y: shape.r; radiusX: shape.r; radiusY: shape.r }
                        PathLine { x: shape.width; y: shape.height - shape.r }
                        PathArc { x: shape.width - shape.r; y: shape.height; radiusX: shape.r; radiusY: shape.r }
                        PathLine { x: shape.r; y: shape.height }
                        PathArc { x: 0; y: shape.height - shape.r; radiusX: shape.r; radiusY: shape.r }
                        PathLine { x: 0; y: shape.r }
                        PathArc { x: shape.r; y: 0; radiusX: shape.r; radiusY: shape.r }
                    }
                }
            }
        }
    }
}
