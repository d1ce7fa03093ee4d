import QtQuick
import Tesselo.App
import Tesselo.View

// The one image view: a picture reference (the text form of a MySrcImage_c) loaded by its kind
// — built-in asset, file, image-cache file, network address with the headers its host needs, or
// WebDAV file with its connection's authorization — in the kit's frame.
//
// Properties (sizes in design units, -1 = not given):
//   src                  — the reference's text form (MyImageKit.sourceText(kind, value))
//   imageWidth, imageHeight — the box; without them the view takes the size it is given
//   fit                  — an Image.fillMode, default Image.PreserveAspectCrop (contain while
//                          editing)
//   circle               — circle shape (never a corner radius); borderRadius — corner radius
//   showBorder, border   — a border over the picture; border {color, width (design units)} or
//                          null: the theme's imageBorderColor, max(m/25, 7 units) wide
//   showShadow, boxShadow— shadows under the box; boxShadow a list as the theme gives, or null:
//                          the theme's imageShadowBuilder for m
//   padding              — inner gap; with a border and none given: max(m/30, 5 units)
//   enableImageForegroundColor — default true: night dimming over the painted pixels
//   clearMemoryCacheWhenDispose — default false: drop the decoded picture when the view goes
//   animationTag         — text a hero tag is built from (buildAnimationTag); the flight runs
//                          at animation level Height
//   errorComponent       — shown for an empty reference or a failed load (none: the fallback
//                          picture "images/gravatar.png" for an empty one, a cancel mark for a
//                          failed one)
//   loadingComponent     — shown while loading
//   enableImagePicker    — the "更换" bar over the bottom edge; a tap asks the page kit's picker
//                          (MyKitTheme.localImagePicker) with editWidthHeightRatio and hands the
//                          new reference's text to imagePicked(text)
//   editorKey            — editing mode (the crop page): fit contain
//   autoKind             — the kind an Undefined reference is loaded as (autoAnalyse)
// Read-only: status (an Image.Status), heroTag, hasLoader.
// Overridable: autoAnalyse(), buildAnimationTag(tag) (MySongIcon, MyUserIcon, MyListIcon).
// m is the smaller of the two sizes (-1 when one is missing).
Item {
    id: root
    property string src
    property real imageWidth: -1
    property real imageHeight: -1
    property int fit: Image.PreserveAspectCrop
    property bool circle: false
    property real borderRadius: -1
    property bool showBorder: false
    property var border: null
    property bool showShadow: false
    property var boxShadow: null
    property real padding: -1
    property bool enableImageForegroundColor: true
    property bool clearMemoryCacheWhenDispose: false
    property string animationTag
    property Component errorComponent: null
    property Component loadingComponent: null
    property bool enableImagePicker: false
    property var imagePicked: null
    property real editWidthHeightRatio: -1
    property string editorKey
    property int autoKind: MyImageKit.Undefined

    function autoAnalyse() { return autoKind }
    function buildAnimationTag(tag) { return tag === "" ? "" : "image_" + tag + src }

    readonly property int status: picture.status
    readonly property string heroTag: MyKitTheme.animate(40) ? buildAnimationTag(animationTag) : ""
    readonly property bool hasLoader: MyImageKit.hasLoader(src, autoAnalyse())

    readonly property real _w: imageWidth >= 0 ? MyScreen.u(imageWidth) : -1
    readonly property real _h: imageHeight >= 0 ? MyScreen.u(imageHeight) : -1
    readonly property var _frame: MyKit.imageFrame({
        width: _w >= 0 ? _w : undefined,
        height: _h >= 0 ? _h : undefined,
        circle: circle,
        borderRadius: borderRadius >= 0 ? MyScreen.u(borderRadius) : undefined,
        showBorder: showBorder,
        showShadow: showShadow,
        padding: padding >= 0 ? MyScreen.u(padding) : undefined,
        borderWidth: border ? MyScreen.u(border.width) : undefined,
        unit5: MyScreen.u(5),
        unit7: MyScreen.u(7)
    })
    readonly property var _dim: enableImageForegroundColor && MyKitTheme.dimColor ? MyKitTheme.dimColor : "transparent"
    readonly property real _innerW: Math.max(0, width - 2 * _frame.padding)
    readonly property real _innerH: Math.max(0, height - 2 * _frame.padding)
    readonly property real _innerRadius: Math.max(0, _frame.radius - _frame.padding)

    implicitWidth: _w >= 0 ? _w : 0
    implicitHeight: _h >= 0 ? _h : 0
    width: implicitWidth
    height: implicitHeight

    MyBoxDecoration {
        anchors.fill: parent
        visible: !root._frame.plain
        decoration: root._frame.plain ? null : ({
            empty: false,
            color: MyKitTheme.theme.backgroundColor,
            radius: root._frame.radius,
            circle: root.circle,
            shadows: !root.showShadow ? []
                     : (root.boxShadow || MyKitTheme.theme.imageShadowBuilder(root._frame.m, MyScreen.factor) || [])
        })
    }

    Image {
        id: picture
        objectName: "picture"
        x: root._frame.padding
        y: root._frame.padding
        width: root._innerW
        height: root._innerH
        visible: root.hasLoader
        asynchronous: true
        cache: !root.clearMemoryCacheWhenDispose
        fillMode: root.editorKey !== "" ? Image.PreserveAspectFit : root.fit
        sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
        source: !root.hasLoader || width <= 0 || height <= 0 ? ""
                : MyImageKit.providerUrl(root.src, root.autoAnalyse(), root._dim, root.circle, root._innerRadius,
                                         root.editorKey === "" && root.fit === Image.PreserveAspectCrop ? width : 0,
                                         root.editorKey === "" && root.fit === Image.PreserveAspectCrop ? height : 0)
    }
    Image {
        // No loader: the fallback picture (unless the page shows its own error view), in the
        // same frame and dimming as a picture.
        objectName: "fallback"
        anchors.fill: picture
        visible: !root.hasLoader && root.errorComponent === null
        fillMode: Image.PreserveAspectCrop
        sourceSize: picture.sourceSize
        source: !visible || width <= 0 || height <= 0 ? ""
                : MyImageKit.providerUrl(MyImageKit.sourceText(MyImageKit.Asset, MyImageKit.fallbackAsset), MyImageKit.Undefined,
                                         root._dim, root.circle, root._innerRadius, width, height)
    }
    Loader {
        anchors.fill: picture
        active: root.errorComponent !== null && (!root.hasLoader || picture.status === Image.Error)
        sourceComponent: root.errorComponent
    }
    MySimpleBtn_error {
        objectName: "failedMark"
        anchors.centerIn: picture
        visible: root.errorComponent === null && root.hasLoader && picture.status === Image.Error
    }
    Loader {
        anchors.fill: picture
        active: root.loadingComponent !== null && picture.status === Image.Loading
        sourceComponent: root.loadingComponent
    }

    Rectangle {
        // The border, over the picture.
        anchors.fill: parent
        visible: root.showBorder
        color: "transparent"
        radius: root.circle ? Math.min(width, height) / 2 : root._frame.radius
        border.width: root._frame.borderWidth
        border.color: root.border ? root.border.color : MyKitTheme.theme.imageBorderColor
        antialiasing: true
    }

    Canvas {
        // The change-picture bar's ground: 60 units over the bottom edge, 20 in from the sides,
        // its top corners curved by 30 units, cut to the view's shape (its rounded corners or its
        // circle) as the picture is, so that nothing of it shows past the view's edge.
        id: changeGround
        anchors.fill: parent
        visible: root.enableImagePicker
        readonly property var shape: [width, height, root.circle, root._frame.radius, MyScreen.u(20), MyScreen.u(30), MyScreen.u(60)]
        onShapeChanged: requestPaint()
        onVisibleChanged: if (visible) requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const [w, h, circle, frameRadius, side, top, barH] = shape
            if (!visible || w <= 0 || h <= 0)
                return
            ctx.beginPath()
            if (circle) {
                ctx.ellipse(0, 0, w, h)
            } else {
                const r = Math.max(0, Math.min(frameRadius, w / 2, h / 2))
                ctx.roundedRect(0, 0, w, h, r, r)
            }
            ctx.clip()
            const x0 = side, x1 = w - side, y0 = Math.max(0, h - barH)
            const r = Math.max(0, Math.min(top, (x1 - x0) / 2, h - y0))
            ctx.beginPath()
            ctx.moveTo(x0, h)
            ctx.lineTo(x0, y0 + r)
            ctx.arcTo(x0, y0, x0 + r, y0, r)
            ctx.lineTo(x1 - r, y0)
            ctx.arcTo(x1, y0, x1, y0 + r, r)
            ctx.lineTo(x1, h)
            ctx.closePath()
            ctx.fillStyle = Qt.rgba(0x65 / 255, 0x6d / 255, 0x78 / 255, 0.7)
            ctx.fill()
        }
    }
    Item {
        // The change-picture bar's text, over its ground.
        objectName: "changeBar"
        visible: root.enableImagePicker
        x: MyScreen.u(20)
        width: parent.width - MyScreen.u(40)
        height: MyScreen.u(60)
        y: parent.height - height
        MyTextMain {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            text: MyViewStr.text("btn_image_change")
            fontSize: 36
            maxLines: 1
            horizontalAlignment: Text.AlignHCenter
            shadows: [{ color: MyKitTheme.isNight ? "black" : "white", dx: 0, dy: 0, blur: 3 }]
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.enableImagePicker
        cursorShape: Qt.PointingHandCursor
        onClicked: root.pickImage()
    }

    function pickImage() {
        if (!root.imagePicked || typeof MyKitTheme.localImagePicker !== "function")
            return
        const pending = MyKitTheme.localImagePicker(root.editWidthHeightRatio > 0 ? root.editWidthHeightRatio : null)
        if (pending && typeof pending.then === "function")
            pending.then(text => { if (text) root.imagePicked(text) })
    }

    property string _registeredTag
    onHeroTagChanged: _syncHero()
    Component.onCompleted: {
        _syncHero()
        if (heroTag !== "")
            Qt.callLater(() => { if (root) MyHero.arrive(root.heroTag, root, picture.source) })
    }
    Component.onDestruction: {
        MyHero.unregister(_registeredTag, root)
        if (clearMemoryCacheWhenDispose)
            MyImageKit.evict(src, autoAnalyse())
    }
    function _syncHero() {
        MyHero.unregister(_registeredTag, root)
        _registeredTag = heroTag
        MyHero.register(heroTag, root)
    }
}
