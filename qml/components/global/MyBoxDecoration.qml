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
// How it draws, chosen for software and llvmpipe rendering: the shadows, the fill, the border and
// the corner radius of a box are drawn into one texture by the "myshadow" image provider
// (MyShadowImageProvider), in whole device pixels, and shown by one BorderImage. With OpenGL the
// texture is a nine-patch whose middle column and row are stretched: its id holds no box size in a
// direction where the box is large enough, so every row of one kind shares one texture. The
// software renderer would scale such a stretch on every frame, and a BorderImage's borders only
// match the texture's pixels at a device pixel ratio of 1, so there the texture is made at the
// box's own size instead, cheaply, by repeating the middle column and row of the shared one. A gradient fill is not in the texture: a Rectangle (or,
// for an angled gradient, a Shape) draws it and the border over the texture's shadows. No layer,
// ShaderEffect or graphical effect. A decoration that draws nothing (null, or all of it
// transparent, as every unselected list row) creates no child item at all.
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

    // GraphicsInfo tells once the item is in a window.
    readonly property bool _software: GraphicsInfo.api === GraphicsInfo.Software

    function _hex(c) {
        // "aarrggbb" of a colour, given as a colour or as a colour name.
        const q = Qt.tint(c, "transparent")
        const h = v => ("0" + Math.round(v * 255).toString(16)).slice(-2)
        return h(q.a) + h(q.r) + h(q.g) + h(q.b)
    }

    // Where the texture of decoration d lies over a box of w × h and its "myshadow" id. All texture
    // lengths are whole device pixels (k per logical pixel); `exact` makes the texture at the box's
    // own size instead of a nine-patch.
    function _textureLayout(d, w, h, k, exact) {
        const circle = d.circle === true
        const withFill = !d.gradient
        const fill = withFill && d.color !== undefined && d.color !== null ? _hex(d.color) : "-"
        const border = withFill && d.border && d.border.width > 0 ? d.border : null
        const bw = border ? Math.round(border.width * k) : 0
        const bc = bw > 0 ? _hex(border.color) : "-"
        const shadows = []
        for (const s of (d.shadows || [])) {
            const color = _hex(s.color)
            if (color.startsWith("00"))
                continue
            shadows.push({ dx: Math.round((s.dx || 0) * k), dy: Math.round((s.dy || 0) * k),
                           blur: Math.max(0, Math.round((s.blur || 0) * k)), spread: Math.round((s.spread || 0) * k), color: color })
        }
        if (w <= 0 || h <= 0 || (shadows.length === 0 && (fill === "-" || fill.startsWith("00")) && bc === "-"))
            return { ok: false }
        const R = circle ? 0 : Math.max(0, Math.round((d.radius || 0) * k))
        const W = Math.max(1, Math.round(w * k)), H = Math.max(1, Math.round(h * k))
        // Room around the box for the shadows, and how far in from each edge the box still changes
        // along it (its corners and the shadows' blurred corners); between those it is the same.
        let l = 0, t = 0, r = 0, b = 0
        let fl = R, ft = R, fr = R, fb = R
        for (const s of shadows) {
            const m = s.blur > 0 ? Math.ceil(3 * (s.blur * 0.57735 + 0.5)) : 0
            l = Math.max(l, m + s.spread - s.dx + 1)
            r = Math.max(r, m + s.spread + s.dx + 1)
            t = Math.max(t, m + s.spread - s.dy + 1)
            b = Math.max(b, m + s.spread + s.dy + 1)
            fl = Math.max(fl, s.dx - s.spread + R + m)
            fr = Math.max(fr, -s.dx - s.spread + R + m)
            ft = Math.max(ft, s.dy - s.spread + R + m)
            fb = Math.max(fb, -s.dy - s.spread + R + m)
        }
        fl += 1; fr += 1; ft += 1; fb += 1
        // A BorderImage takes its borders in pixels of the texture and of the item alike only
        // while both are device pixels, so the texture is a nine-patch only at a ratio of 1.
        const coreW = fl + 1 + fr, coreH = ft + 1 + fb
        const ninePatch = !exact && !circle && k === 1
        const stretchX = ninePatch && W >= coreW
        const stretchY = ninePatch && H >= coreH
        const widenX = !stretchX && !circle && W >= coreW
        const widenY = !stretchY && !circle && H >= coreH
        const tw = stretchX ? coreW : W, th = stretchY ? coreH : H
        let id = l + "," + t + "," + r + "," + b + "/" + tw + "x" + th + "/" + (circle ? "c" : "r") + "," + R + "/" + fill + "/"
                 + bw + "," + bc + "/"
                 + (shadows.length === 0 ? "-" : shadows.map(s => s.dx + "," + s.dy + "," + s.blur + "," + s.spread + "," + s.color).join("_"))
        if (widenX || widenY)
            id += "/" + (widenX ? coreW : tw) + "x" + (widenY ? coreH : th) + "@" + (widenX ? fl : 0) + "," + (widenY ? ft : 0)
        return {
            ok: true,
            source: "image://myshadow/" + id,
            x: -l / k, y: -t / k,
            width: stretchX ? w + l + r : (l + tw + r) / k,
            height: stretchY ? h + t + b : (t + th + b) / k,
            left: stretchX ? l + fl : 0,
            right: stretchX ? fr + r : 0,
            top: stretchY ? t + ft : 0,
            bottom: stretchY ? fb + b : 0
        }
    }

    Component {
        id: contentComponent

        Item {
            id: content
            anchors.fill: parent
            readonly property var d: root.decoration
            readonly property bool circle: !!d && d.circle === true
            readonly property real boxRadius: circle ? Math.min(width, height) / 2 : (d ? Math.min(d.radius || 0, width / 2, height / 2) : 0)
            readonly property var gradient: d && d.gradient ? d.gradient : null
            readonly property bool angled: !!gradient && gradient.orientation === "angled"
            readonly property var border: d && d.border && d.border.width > 0 ? d.border : null

            // The gradient's colour at stop i, repeating the last colour past the end.
            function stopColor(i) { return gradient.colors[Math.min(i, gradient.colors.length - 1)] }
            function stopPosition(i) { return i < gradient.stops.length ? gradient.stops[i] : 1 }

            BorderImage {
                readonly property var g: content.d ? root._textureLayout(content.d, content.width, content.height,
                                                                         root.devicePixelRatio, root._software)
                                                   : { ok: false }
                visible: g.ok
                x: g.ok ? g.x : 0
                y: g.ok ? g.y : 0
                width: g.ok ? g.width : 0
                height: g.ok ? g.height : 0
                source: g.ok ? g.source : ""
                border.left: g.ok ? g.left : 0
                border.right: g.ok ? g.right : 0
                border.top: g.ok ? g.top : 0
                border.bottom: g.ok ? g.bottom : 0
                horizontalTileMode: BorderImage.Stretch
                verticalTileMode: BorderImage.Stretch
                // Stretched parts are all of one colour and the rest is drawn 1:1: nearest
                // sampling shows the same pixels and costs llvmpipe and the software renderer less.
                smooth: false
            }

            // A gradient fill and its border, over the texture's shadows.
            Loader {
                anchors.fill: parent
                active: content.gradient !== null
                sourceComponent: Item {
                    Loader {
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

                    // A straight gradient and the border in one rectangle; over an angled
                    // gradient it draws only the border. A Rectangle whose colour is transparent
                    // and that has no border draws nothing at all, its gradient included: the
                    // colour is opaque under a straight gradient (which is painted instead of it)
                    // and transparent only where the border is drawn over an angled gradient.
                    Rectangle {
                        anchors.fill: parent
                        radius: content.boxRadius
                        antialiasing: radius > 0
                        color: content.angled ? "transparent" : "white"
                        gradient: !content.angled ? straightGradient : null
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
                }
            }
        }
    }
}
