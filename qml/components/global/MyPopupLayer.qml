import QtQuick
import Tesselo.App

// The popups of the navigator (dialogs, bottom sheets): each entry's component is created here when
// it opens and destroyed when it closes. A popup under a page opened after it stays hidden until
// that page closes. A popup closes itself with MyRoute.back(result).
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
        for (const entry of MyRoute.entries())
            if (entry.kind === "popup")
                open(entry)
    }
}
