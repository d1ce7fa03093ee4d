import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The page "/global/editImage": the picture of its record (MyImagePicker.editImageArgOf: the
// route's EditImagePageArg, or one without a picture) in an editor with a crop frame, and a strip
// with the confirm ("right", selected, loading while it works) and cancel ("cancel") buttons,
// below the editor in a narrow window and beside it in a wide one.
//
// The editor shows the picture upright and scaled to fit (no larger than 2048 pixels: a large
// photo is shown as a resized copy; the crop is scaled back to the full size). The mouse wheel
// and a pinch zoom it up to 8 times; dragging it moves it. The frame (#66CCFF at 70%, 0.6 pixels,
// white corner handles of 30 × 5 pixels) stays 30 units inside the editor; its body moves it,
// its corners resize it, keeping the record's crop ratio when there is one; at first it covers
// the whole picture.
MyPageBaseVH {
    id: page
    objectName: "editImagePage"
    title: "编辑图片"
    property var pageArg: null

    onRouteEntryIdChanged: {
        pageArg = MyImagePicker.editImageArgOf(routeArguments)
        pageArg.attachPage(routeEntryId)
        pageArg.load()
    }

    // The frame and the picture's place, in editor coordinates; shared by both layouts.
    property Item editor: null

    function confirm() {
        if (!editor || !pageArg) {
            MyPopup.showSWinToast("未知错误")
            return null
        }
        const c = editor.cropInImage()
        return new Promise((done, fail) => pageArg.confirm(c.rect, c.shown, c.needsCrop, 0).then(done, fail))
    }

    component Buttons: Item {
        property bool vertical: false
        MyScrollView {
            anchors.fill: parent
            horizontal: !parent.vertical
            spacing: MyScreen.u(30)
            MyBtn {
                objectName: "editImageConfirm"
                svgName: "right"
                selected: true
                asyncTap: () => page.confirm()
            }
            MyBtn {
                objectName: "editImageCancel"
                svgName: "cancel"
                tap: () => { if (page.pageArg) page.pageArg.cancel(); else MyRoute.back() }
            }
        }
    }

    component Editor: Item {
        id: ed
        clip: true
        readonly property real inset: MyScreen.u(30)
        readonly property bool ready: img.status === Image.Ready && img.implicitWidth > 0
        readonly property real ratio: page.pageArg && page.pageArg.cropRatio > 0 ? page.pageArg.cropRatio : -1
        Component.onCompleted: page.editor = ed
        Component.onDestruction: if (page.editor === ed) page.editor = null

        // The picture fitted into the inset area, then zoomed and moved.
        readonly property real fitScale: ready ? Math.min((width - 2 * inset) / img.implicitWidth,
                                                          (height - 2 * inset) / img.implicitHeight) : 1
        property real zoom: 1
        property real panX: 0
        property real panY: 0
        readonly property real shownScale: fitScale * zoom
        readonly property real imgW: img.implicitWidth * shownScale
        readonly property real imgH: img.implicitHeight * shownScale
        readonly property real imgX: (width - imgW) / 2 + panX
        readonly property real imgY: (height - imgH) / 2 + panY

        // The frame as fractions of the picture (left, top, width, height): it moves and zooms
        // with the picture.
        property rect frac: Qt.rect(0, 0, 1, 1)
        readonly property rect frame: Qt.rect(imgX + frac.x * imgW, imgY + frac.y * imgH, frac.width * imgW, frac.height * imgH)
        function resetFrame() {
            if (!ready)
                return
            let w = 1, h = 1
            if (ratio > 0) {
                const pictureRatio = img.implicitWidth / img.implicitHeight
                if (pictureRatio > ratio) w = ratio / pictureRatio
                else h = pictureRatio / ratio
            }
            frac = Qt.rect((1 - w) / 2, (1 - h) / 2, w, h)
        }
        onReadyChanged: resetFrame()
        // Sets the frame from editor coordinates, kept on the picture and inside the editor's inset.
        function setFrame(l, t, r, b) {
            l = Math.max(l, imgX, inset); t = Math.max(t, imgY, inset)
            r = Math.min(r, imgX + imgW, width - inset); b = Math.min(b, imgY + imgH, height - inset)
            frac = Qt.rect((l - imgX) / imgW, (t - imgY) / imgH, Math.max(0, r - l) / imgW, Math.max(0, b - t) / imgH)
        }

        // The frame in the shown picture's pixels.
        function cropInImage() {
            const W = img.implicitWidth, H = img.implicitHeight
            const whole = frac.x <= 0.001 && frac.y <= 0.001 && frac.x + frac.width >= 0.999 && frac.y + frac.height >= 0.999
            return { rect: Qt.rect(frac.x * W, frac.y * H, frac.width * W, frac.height * H),
                     shown: Qt.size(W, H), needsCrop: !whole }
        }
        function zoomAt(factor, px, py) {
            const z = Math.max(1, Math.min(8, zoom * factor))
            const k = z / zoom
            panX = (panX - (px - width / 2)) * k + (px - width / 2)
            panY = (panY - (py - height / 2)) * k + (py - height / 2)
            zoom = z
        }

        Image {
            id: img
            objectName: "editImagePicture"
            source: page.pageArg && page.pageArg.hasImage ? page.pageArg.imageUrl : ""
            sourceSize: Qt.size(2048, 2048)
            autoTransform: true
            asynchronous: true
            fillMode: Image.Stretch
            x: ed.imgX; y: ed.imgY; width: ed.imgW; height: ed.imgH
        }
        MySvg {
            anchors.centerIn: parent
            visible: !!page.pageArg && !page.pageArg.loading && !page.pageArg.hasImage
            name: "cancel"
            size: 120
        }

        WheelHandler { onWheel: (e) => ed.zoomAt(e.angleDelta.y > 0 ? 1.1 : 1 / 1.1, e.x, e.y) }
        PinchHandler {
            target: null
            property real last: 1
            onActiveChanged: last = 1
            onActiveScaleChanged: { ed.zoomAt(activeScale / last, centroid.position.x, centroid.position.y); last = activeScale }
        }
        DragHandler {
            target: null
            property point start
            onActiveChanged: if (active) start = Qt.point(ed.panX, ed.panY)
            onTranslationChanged: if (active) { ed.panX = start.x + translation.x; ed.panY = start.y + translation.y }
        }

        // ---- the crop frame
        Item {
            id: frameItem
            objectName: "cropFrame"
            visible: ed.ready
            x: ed.frame.x; y: ed.frame.y; width: ed.frame.width; height: ed.frame.height
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.width: 0.6
                border.color: Qt.rgba(0x66 / 255, 0xCC / 255, 1, 0.7)
            }
            DragHandler {
                target: null
                property rect start
                onActiveChanged: if (active) start = ed.frame
                onTranslationChanged: if (active) {
                    const w = start.width, h = start.height
                    const l = Math.max(Math.max(ed.imgX, ed.inset), Math.min(Math.min(ed.imgX + ed.imgW, ed.width - ed.inset) - w, start.x + translation.x))
                    const t = Math.max(Math.max(ed.imgY, ed.inset), Math.min(Math.min(ed.imgY + ed.imgH, ed.height - ed.inset) - h, start.y + translation.y))
                    ed.setFrame(l, t, l + w, t + h)
                }
            }
            Repeater {
                model: [Qt.point(0, 0), Qt.point(1, 0), Qt.point(0, 1), Qt.point(1, 1)]
                Item {
                    id: corner
                    required property point modelData
                    readonly property bool atRight: modelData.x === 1
                    readonly property bool atBottom: modelData.y === 1
                    width: MyScreen.u(60); height: width
                    x: modelData.x * frameItem.width - width / 2
                    y: modelData.y * frameItem.height - height / 2
                    // An L of two white bars, 30 × 5 pixels, along the frame's edges.
                    Rectangle {
                        width: 30; height: 5; color: "white"
                        x: corner.width / 2 - (corner.atRight ? 30 : 0)
                        y: corner.height / 2 - (corner.atBottom ? 5 : 0)
                    }
                    Rectangle {
                        width: 5; height: 30; color: "white"
                        x: corner.width / 2 - (corner.atRight ? 5 : 0)
                        y: corner.height / 2 - (corner.atBottom ? 30 : 0)
                    }
                    DragHandler {
                        target: null
                        property rect start
                        onActiveChanged: if (active) start = ed.frame
                        onTranslationChanged: if (active) {
                            let l = start.x, t = start.y, r = start.x + start.width, b = start.y + start.height
                            if (corner.atRight) r += translation.x; else l += translation.x
                            if (corner.atBottom) b += translation.y; else t += translation.y
                            const minSide = MyScreen.u(60)
                            let w = Math.max(minSide, r - l), h = Math.max(minSide, b - t)
                            if (ed.ratio > 0)
                                h = w / ed.ratio
                            if (corner.atRight) r = l + w; else l = r - w
                            if (corner.atBottom) b = t + h; else t = b - h
                            ed.setFrame(l, t, r, b)
                        }
                    }
                }
            }
        }
    }

    narrowBody: Component {
        Column {
            Editor { width: parent.width; height: parent.height - MyScreen.u(200) }
            Buttons { width: parent.width; height: MyScreen.u(200) }
        }
    }
    wideBody: Component {
        Row {
            Editor { width: parent.width - MyScreen.u(200); height: parent.height }
            Buttons { width: MyScreen.u(200); height: parent.height; vertical: true }
        }
    }
}
