import QtQuick

// The kit's tap detector: a tap anywhere in its box counts, also on the transparent parts of its
// content, and the mouse shows the click cursor over it. Content that handles taps itself (a
// button, a switch) keeps them.
//
//   MyGestureDetector { onTapped: …; MyTextMain { text: "…" } }
//
// Properties: tapEnabled (default true; false: no tap and no click cursor).
// Signal: tapped(). The content is the default property; the detector takes its content's size.
Item {
    id: root
    default property alias content: holder.data
    property bool tapEnabled: true
    signal tapped()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    MouseArea {
        anchors.fill: parent
        enabled: root.tapEnabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
