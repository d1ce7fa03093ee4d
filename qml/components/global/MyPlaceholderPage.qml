import QtQuick
import Tesselo.App
import Tesselo.Components

// The page of routes whose pages are not built yet: a framed page titled with its route, and one
// line of text (by default the route again).
MyPageBase {
    id: page
    property string routeName
    property string bodyText: routeName
    property real bodyUnits: 50
    title: routeName

    MyTextMain {
        objectName: "bodyText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        text: page.bodyText
        fontSize: page.bodyUnits
        maxLines: 1
        elide: Text.ElideRight
    }
}
