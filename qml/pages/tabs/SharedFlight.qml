import QtQuick
import Tesselo.View
import Tesselo.Components

// A shared element between pages, matched by tag and put inside the view that carries the tag
// (its parent). Every such view is a place a flight can start from; a view with `arrives` set
// is where one ends: when it appears while another view of the tag is shown (the page below
// during a push), a picture of that other view flies into it (MyHero) and it shows itself when
// the picture lands. Below the animation level `level` the page switches at once.
//
// Properties: tag, level (a MyKit level, default Medium), arrives (default false).
Item {
    id: flight
    required property string tag
    property int level: MyKit.Medium
    property bool arrives: false
    readonly property Item view: parent
    property var grabbed: null

    visible: false
    Component.onCompleted: {
        MyHero.register(tag, view)
        if (arrives)
            Qt.callLater(land)
    }
    Component.onDestruction: MyHero.unregister(tag, view)

    function land() {
        if (!view || !MyKitTheme.animate(level))
            return
        const others = (MyHero._tags[tag] || []).filter(o => o !== view && o.visible && o.width > 0
                                                        && o.Window.window === view.Window.window)
        if (others.length === 0)
            return
        others[0].grabToImage(result => {
            flight.grabbed = result
            MyHero.arrive(flight.tag, flight.view, result.url)
        })
    }
}
