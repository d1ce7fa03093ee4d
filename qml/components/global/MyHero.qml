pragma Singleton
import QtQuick

// Hero flights of pictures between pages: views that carry a hero tag register themselves;
// when a view appears while another view of the same tag is shown (the page below during a
// push), a copy of its picture flies from the old place to the new one over 300 ms and the new
// view shows itself when it lands.
//
// register(tag, item) / unregister(tag, item); arrive(tag, item, source url): starts a flight
// towards item when another registered item of that tag is shown. Read-only: flying (flights
// under way).
QtObject {
    id: hero
    // The views by tag, in a Map: every cover has a tag of its own, so tags come and go by the
    // thousand. Kept as the properties of a plain object (added, then deleted, a new shape of the
    // object in Qt 6.4's JavaScript engine at each change), they led that engine to damage its
    // heap: its collector crashed after some page changes.
    property var _tags: new Map()
    property int flying: 0

    function register(tag, item) {
        if (tag === "")
            return
        let list = _tags.get(tag)
        if (!list) {
            list = []
            _tags.set(tag, list)
        }
        list.push(item)
    }
    function unregister(tag, item) {
        const list = _tags.get(tag)
        if (!list)
            return
        const i = list.indexOf(item)
        if (i >= 0)
            list.splice(i, 1)
        if (list.length === 0)
            _tags.delete(tag)
    }
    function arrive(tag, item, url) {
        const list = _tags.get(tag) || []
        const from = list.find(other => other !== item && other.visible && other.Window.window === item.Window.window
                                        && other.width > 0)
        if (!from || !item.Window.window)
            return false
        const layer = item.Window.window.contentItem
        const start = from.mapToItem(layer, 0, 0, from.width, from.height)
        const flight = flightComponent.createObject(layer, { target: item, sx: start.x, sy: start.y, sw: start.width,
                                                             sh: start.height, source: url })
        return flight !== null
    }

    property Component flightComponent: Component {
        Image {
            id: flight
            property Item target
            property real sx
            property real sy
            property real sw
            property real sh
            property real t: 0
            z: 1e6
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            x: sx
            y: sy
            width: sw
            height: sh
            onTChanged: {
                if (!target)
                    return
                const end = target.mapToItem(parent, 0, 0, target.width, target.height)
                x = sx + (end.x - sx) * t
                y = sy + (end.y - sy) * t
                width = sw + (end.width - sw) * t
                height = sh + (end.height - sh) * t
            }
            NumberAnimation on t {
                from: 0; to: 1; duration: 300; easing.type: Easing.InOutCubic
                onFinished: flight.land()
            }
            Component.onCompleted: { hero.flying++; if (target) target.opacity = 0 }
            function land() {
                if (target)
                    target.opacity = 1
                hero.flying--
                flight.destroy()
            }
        }
    }
}
