import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Tabs

// The tab frame: the page the program opens on (and the page of "/home/user" and "/home/music").
// Outermost first: the page's keys, the theme's page background, the drawer (MainDrawer) under the
// main screen, and the main screen, which slides aside to reveal it. The main screen is the
// column body (app bar, tab, bottom bar) below a view ratio of 1 and the row body (app bar, then
// the tab beside the side rail) from 1 up. The rules are TabsPageState's.
//
// API: currentIndex (read-only: 0 home, 1 music), toTabsPage(index) (selects 0 or 1; returns
// the page).
Item {
    id: tabs
    readonly property int currentIndex: TabsPageState.currentIndex
    readonly property var theme: ThemeStore.mytheme
    readonly property bool drawerOpen: GlobalStore.drawerOpen
    readonly property real slideWidth: TabsPageState.drawerSlideWidth(width, height)

    function toTabsPage(index) {
        TabsPageState.currentIndex = index
        return tabs
    }

    // ---- keys: presses and auto-repeats run the first rule of the table whose keys are held
    focus: true
    // Escape is the drawer's here only when the window's back action has nothing to close: the
    // press is this page's when its shortcut override came here. The press that closed a page
    // above (the window's back action took it) arrives here too once this page has the focus
    // again, and is dropped: one Escape never both closes a page and opens the drawer.
    property bool _escapeOurs: false
    Keys.onShortcutOverride: event => {
        if (event.key === Qt.Key_Escape && MyRoute.depth === 0) {
            event.accepted = true
            _escapeOurs = true
        }
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape) {
            const ours = _escapeOurs
            _escapeOurs = false
            if (!ours) {
                event.accepted = true
                return
            }
        }
        if (TabsPageState.keyPressed(event.key, event.modifiers, event.isAutoRepeat))
            event.accepted = true
    }
    Keys.onReleased: event => TabsPageState.keyReleased(event.key, event.modifiers, event.isAutoRepeat)
    onActiveFocusChanged: if (!activeFocus) TabsPageState.clearKeys()
    StackView.onActivated: forceActiveFocus()
    Component.onCompleted: {
        GlobalStore.attachDrawer(true)
        forceActiveFocus()
    }
    Component.onDestruction: GlobalStore.attachDrawer(false)

    // ---- the theme's page background: colour, gradient and picture
    MyBoxDecoration {
        anchors.fill: parent
        decoration: ({ empty: false, color: tabs.theme.backgroundColor, gradient: tabs.theme.backgroundGradient || null,
                       radius: 0, circle: false, shadows: [] })
    }
    Image {
        anchors.fill: parent
        visible: ThemeStore.backgroundImg !== ""
        source: visible ? ThemeStore.backgroundImg : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }

    // ---- the drawer, revealed on the left as the main screen slides aside. The first frame does
    // not show it: it is built when it first opens (or a drag starts to reveal it) and kept. (Set
    // once, not bound: a binding over a flag its own load sets would be a binding loop.)
    readonly property bool drawerWanted: tabs.drawerOpen || main.x > 0
    onDrawerWantedChanged: if (drawerWanted) drawer.active = true
    Loader {
        id: drawer
        objectName: "mainDrawer"
        width: tabs.slideWidth
        height: parent.height
        visible: main.x > 0
        enabled: tabs.drawerOpen
        active: false
        source: "MainDrawer.qml"
        Component.onCompleted: if (tabs.drawerWanted) active = true
        function askQuit() { return item ? item.askQuit() : null }
    }

    // ---- the main screen
    Item {
        id: main
        objectName: "tabsMainScreen"
        width: tabs.width
        height: tabs.height
        property bool dragging: false
        x: tabs.drawerOpen ? tabs.slideWidth : 0
        Behavior on x {
            enabled: !main.dragging
            // Fast out, slow in.
            NumberAnimation { duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0, 0.2, 1, 1, 1] }
        }

        MyAdaptiveVHLayout {
            id: layout
            objectName: "tabsLayout"
            anchors.fill: parent
            narrowBody: columnBody
            wideBody: rowBody
        }

        // While the drawer is open, a tap on the main screen closes it.
        MouseArea {
            anchors.fill: parent
            enabled: tabs.drawerOpen && !main.dragging
            visible: enabled
            onClicked: GlobalStore.setDrawerOpen(false)
        }

        // A horizontal drag moves the drawer: from left of 0.6 of the width while closed, from
        // right of it while open; on release it snaps to the nearer end.
        DragHandler {
            id: drag
            target: null
            yAxis.enabled: false
            property real startX: 0
            property bool accepted: false
            onActiveChanged: {
                if (active) {
                    startX = main.x
                    accepted = TabsPageState.dragMovesDrawer(tabs.drawerOpen, centroid.pressPosition.x + main.x, tabs.width)
                    main.dragging = accepted
                } else if (accepted) {
                    const open = main.x > tabs.slideWidth / 2
                    main.dragging = false
                    main.x = Qt.binding(() => tabs.drawerOpen ? tabs.slideWidth : 0)
                    GlobalStore.setDrawerOpen(open)
                    accepted = false
                }
            }
            onTranslationChanged: {
                if (active && accepted)
                    main.x = Math.max(0, Math.min(tabs.slideWidth, startX + translation.x))
            }
        }
    }

    // ---- bodies
    Component {
        id: columnBody
        Column {
            objectName: "tabsColumnBody"
            TabsAppBar { width: parent.width }
            TabsContent {
                width: parent.width
                height: parent.height - MyScreen.u(180) - MyScreen.u(TabsPageState.columnNavigationBarHeight)
            }
            Row {
                objectName: "tabsBottomBar"
                width: parent.width
                height: MyScreen.u(TabsPageState.columnNavigationBarHeight)
                readonly property real gap: (width - 2 * MyScreen.u(200) - MyScreen.u(270)) / 4
                leftPadding: gap
                spacing: gap
                TabsNavButton { index: 0; width: MyScreen.u(200); height: parent.height }
                PlayingSongButton { objectName: "playingSongButton"; side: MyScreen.u(270); anchors.verticalCenter: parent.verticalCenter }
                TabsNavButton { index: 1; width: MyScreen.u(200); height: parent.height }
            }
        }
    }
    Component {
        id: rowBody
        Column {
            id: rowColumn
            objectName: "tabsRowBody"
            TabsAppBar { width: parent.width }
            Row {
                width: parent.width
                height: parent.height - MyScreen.u(180)
                TabsContent {
                    width: parent.width - rail.width
                    height: parent.height
                }
                Column {
                    id: rail
                    objectName: "tabsSideRail"
                    width: MyScreen.u(TabsPageState.rowNavigationBarWidth)
                    height: parent.height
                    // The button's base B from the height of the main screen, in design units.
                    readonly property real base: MyScreen.u(TabsPageState.railButtonBase(tabs.height / MyScreen.factor))
                    readonly property real side: Math.max(0, base - 30)
                    readonly property real cell: side + MyScreen.u(30)
                    readonly property real buttons: 2 * MyScreen.u(200) + cell
                    readonly property real gap: Math.max(0, (height - buttons) / 4)
                    topPadding: gap
                    spacing: gap
                    TabsNavButton { index: 0; width: rail.width; height: MyScreen.u(200) }
                    Item {
                        width: rail.width
                        height: rail.cell
                        PlayingSongButton { objectName: "playingSongButton"; side: rail.side; anchors.centerIn: parent }
                    }
                    TabsNavButton { index: 1; width: rail.width; height: MyScreen.u(200) }
                }
            }
        }
    }
}
