import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The frame of the account pages that fill the window (sign-in, QQ sign-up, password
// retrieval): the theme's background, a back button at the top left that closes the page, and
// the content in one scrolling column, centred and at most 1100 units wide.
//
// Properties: routeEntryId, routeArguments (set by the frame), the content (default property).
// Function: close(result) closes this page.
Item {
    id: frame
    property int routeEntryId: 0
    property var routeArguments
    default property alias content: column.data
    readonly property var theme: ThemeStore.mytheme
    readonly property alias contentWidth: column.width

    function close(result) { return frame.routeEntryId !== 0 && MyRoute.closeEntry(frame.routeEntryId, result) }

    MyBoxDecoration {
        anchors.fill: parent
        decoration: ({ empty: false, color: frame.theme.backgroundColor, gradient: frame.theme.backgroundGradient || null,
                       radius: 0, circle: false, shadows: [] })
    }
    Flickable {
        id: flick
        objectName: "formScroll"
        anchors.fill: parent
        contentHeight: column.y + column.height + MyScreen.u(100)
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        clip: true
        Column {
            id: column
            width: Math.min(flick.width - MyScreen.u(60), MyScreen.u(1100))
            x: (flick.width - width) / 2
            y: MyScreen.u(60)
            spacing: MyScreen.u(20)
        }
    }
    MyBtn {
        objectName: "backButton"
        x: MyScreen.u(30)
        y: MyScreen.u(30)
        svgName: "back"
        shadow: false
        tap: () => frame.close(undefined)
    }
}
