import QtQuick
import QtQuick.Controls

// A plain page that names its route, for routes whose pages are not built yet.
Page {
    property string routeName
    Label {
        anchors.centerIn: parent
        text: routeName
        font.pixelSize: 20
    }
}
