import QtQuick
import Tesselo.App

// The popups of the navigator (dialogs, bottom sheets): each entry's component is created here when
// it opens and destroyed when it closes. A popup under a page opened after it stays hidden until
// that page closes. A popup opened by MyPopup gets its C++ side as `call` and closes itself with
// call.close(result); others close with MyRoute.backFrom(id, result). The layer is the navigator's
// overlay: popups opened while none is attached give nothing at once.
Item {
    id: layer

    property var items: ({})

    function open(entry) {
        const component = Qt.createComponent(entry.component)
        if (component.status !== Component.Ready) {
            console.warn("popup did not load:", entry.component, component.errorString())
            Qt.callLater(() => MyRoute.backFrom(entry.id))
            return
        }
        const item = component.createObject(layer, entry.properties)
        item.visible = Qt.binding(() => MyRoute.depth > 0 && !MyRoute.isCoveredByPage(entry.id))
        items[entry.id] = item
    }

    function close(id) {
        const item = items[id]
        delete items[id]
        if (item)
            item.destroy()
    }

    Connections {
        target: MyRoute
        function onPopupOpened(entry) { layer.open(entry) }
        function onPopupClosed(id) { layer.close(id) }
    }

    Component.onCompleted: {
        MyRoute.attachOverlay(layer)
        for (const entry of MyRoute.entries())
            if (entry.kind === "popup")
                open(entry)
    }
    Component.onDestruction: MyRoute.detachOverlay(layer)
}
