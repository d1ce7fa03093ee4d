import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Pages

// The application frame: the theme's window padding around one StackView of pages (the tab frame
// at its bottom), the overlay above it (the overlay store's entries such as the message list, then
// the popups, the snack bars, the toasts and the loading indicator), and the file-drop target over
// the whole window. (Esc and the mouse's back button, the window's back action, are the window
// frame's: MyWindowBase.)
//
// The stack follows MyRoute: every page the navigator opens is pushed here and every page it closes
// is popped; when the frame is built again it replays the navigator's entries.
Item {
    id: frame

    // The dropped files' paths in drop order, as they go to the play queue.
    signal filesDropped(var urls)

    readonly property var padding: ThemeStore.windowPadding
    readonly property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property real windowHeight: Window.height > 0 ? Window.height : height

    // Only the frame a window shows drives the design units.
    readonly property bool shown: Window.window !== null
    Binding { target: MyScreen; property: "windowWidth"; value: frame.windowWidth; when: frame.shown }
    Binding { target: MyScreen; property: "windowHeight"; value: frame.windowHeight; when: frame.shown }
    Binding { target: MyScreen; property: "scale"; value: ThemeStore.windowScan > 0 ? ThemeStore.windowScan : 1; when: frame.shown }
    onShownChanged: if (shown) MyRoute.setWindowScale(MyScreen.scale)
    Connections {
        target: MyScreen
        enabled: frame.shown
        function onScaleChanged() { MyRoute.setWindowScale(MyScreen.scale) }
    }

    onWindowWidthChanged: { MyRoute.setWindowSize(windowWidth, windowHeight); ThemeStore.setViewWindowSize(windowWidth, windowHeight) }
    onWindowHeightChanged: { MyRoute.setWindowSize(windowWidth, windowHeight); ThemeStore.setViewWindowSize(windowWidth, windowHeight) }

    StackView {
        id: stack
        objectName: "routeStack"
        anchors.fill: parent
        anchors.topMargin: frame.padding.top * frame.windowHeight
        anchors.bottomMargin: frame.padding.bottom * frame.windowHeight
        anchors.leftMargin: frame.padding.left * frame.windowWidth
        anchors.rightMargin: frame.padding.right * frame.windowWidth
        clip: true

        onWidthChanged: MyRoute.setViewSize(width, height)
        onHeightChanged: MyRoute.setViewSize(width, height)

        // The transition of the page coming in or going out (MyRouteTransition_e).
        property int kind: 0
        property int duration: 300
        readonly property bool standard: kind === 0

        pushEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: stack.standard ? 0 : 1; to: 1; duration: stack.duration; easing.type: Easing.OutCubic }
                NumberAnimation { property: "scale"; from: stack.standard ? 0.94 : 1; to: 1; duration: stack.duration; easing.type: Easing.OutCubic }
                NumberAnimation { property: "y"; from: stack.standard ? 0 : stack.height; to: 0; duration: stack.duration
                                  easing.type: stack.kind === 1 ? Easing.OutCirc : Easing.OutCubic }
            }
        }
        pushExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: stack.standard ? 0 : 1; duration: stack.duration }
        }
        popEnter: Transition {
            NumberAnimation { property: "opacity"; from: stack.standard ? 0 : 1; to: 1; duration: stack.duration }
        }
        popExit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 1; to: stack.standard ? 0 : 1; duration: stack.duration; easing.type: Easing.InCubic }
                NumberAnimation { property: "y"; from: 0; to: stack.standard ? 0 : stack.height; duration: stack.duration
                                  easing.type: stack.kind === 1 ? Easing.InCirc : Easing.InCubic }
            }
        }

        // A page that is not opaque leaves the page below it drawn.
        onBusyChanged: if (!busy) frame.showPageBelow()
    }

    // The tab frame, the page at the bottom of the stack. It is pushed once the navigator knows the
    // page area, so its layout is built for the window it shows in (not built for an empty area,
    // then built again and faded in).
    Component {
        id: tabsPageComponent
        TabsPage { objectName: "tabsPage" }
    }

    // The open page entries, bottom first.
    property var pages: []
    // One page object per constant route, reused on every opening while it is not on the stack.
    property var constantItems: ({})

    // Pages kept for constant routes live here while they are off the stack.
    Item { id: shelf; visible: false }

    function pageComponent(entry) {
        const component = Qt.createComponent(entry.url)
        if (component.status === Component.Ready)
            return component
        console.warn("route page did not load:", entry.name, component.errorString())
        return Qt.createComponent("qrc:/Tesselo/Components/global/MyPlaceholderPage.qml")
    }

    function pushPage(entry, immediate) {
        const component = pageComponent(entry)
        const properties = component.url.toString().endsWith("/MyPlaceholderPage.qml") ? { routeName: entry.name } : {}
        // The stack makes and destroys the page objects of new routes; constant ones are kept.
        let target = component
        if (entry.constant) {
            let kept = constantItems[entry.name]
            if (!kept) {
                kept = component.createObject(shelf, properties)
                constantItems[entry.name] = kept
            }
            if (!pages.some(p => p.item === kept))
                target = kept
        }
        pages.push({ id: entry.id, entry: entry, item: target === component ? null : target })
        stack.kind = entry.transition
        stack.duration = entry.transitionMs
        const item = stack.push(target, properties, immediate ? StackView.Immediate : StackView.PushTransition)
        // A page that wants to know its entry (to close itself, to read its own arguments) has
        // these two properties.
        if (item && ("routeEntryId" in item)) {
            item.routeArguments = entry.arguments
            item.routeEntryId = entry.id
        }
        if (immediate)
            showPageBelow()
    }

    function popPage(id) {
        const top = pages.length > 0 ? pages[pages.length - 1] : null
        if (!top || top.id !== id) {
            // Out of step with the navigator: rebuild from its entries.
            resync()
            return
        }
        pages.pop()
        stack.kind = top.entry.transition
        stack.duration = top.entry.transitionMs
        stack.pop(StackView.PopTransition)
    }

    // Below the top page every page stays drawn while only pages that are not opaque lie above it.
    // (The stack itself hides every page but the top one after a transition.)
    function showPageBelow() {
        let covered = false
        for (let i = stack.depth - 1; i >= 0; --i) {
            const page = stack.get(i, StackView.DontLoad)
            if (page && i < stack.depth - 1)
                page.visible = !covered
            if (i === 0 || pages[i - 1].entry.opaque)
                covered = true
        }
    }

    function resync() {
        while (stack.depth > 1)
            stack.pop(StackView.Immediate)
        pages = []
        for (const entry of MyRoute.entries())
            if (entry.kind === "page")
                pushPage(entry, true)
    }

    Connections {
        target: MyRoute
        function onPagePushed(entry) { frame.pushPage(entry, false) }
        function onPagePopped(id) { frame.popPage(id) }
    }


    DropArea {
        id: dropArea
        anchors.fill: parent
        onDropped: (drop) => {
            if (!drop.hasUrls || drop.urls.length === 0)
                return
            const urls = drop.urls
            frame.filesDropped(urls)
            PlaylistStore.playDroppedUrls(urls)
            drop.accept(Qt.CopyAction)
        }
    }

    MyOverlayEntries {
        objectName: "overlayEntries"
        anchors.fill: parent
        beneath: stack
    }

    MyPopupLayer {
        objectName: "popupLayer"
        anchors.fill: parent
    }

    MySnackBarLayer {
        id: snackBarLayer
        objectName: "snackBarLayer"
        anchors.fill: parent
    }

    MyToastLayer {
        objectName: "toastLayer"
        anchors.fill: parent
        topClear: snackBarLayer.occupiedBottom
    }

    Component.onCompleted: {
        // The image view's "更换" bar picks a picture through the page kit's picker.
        MyKitTheme.localImagePicker = ratio => MyImagePicker.localImagePicker(ratio ? { widthHeightRatio: ratio } : {})
        MyRoute.setWindowSize(windowWidth, windowHeight)
        MyRoute.setViewSize(stack.width, stack.height)
        stack.push(tabsPageComponent, {}, StackView.Immediate)
        resync()
    }
}
