import QtQuick

// A centred flat button with the "reset" picture that runs `tap`.
//
// Properties: tap (function).
Item {
    id: root
    property var tap: null
    implicitWidth: btn.width
    implicitHeight: btn.height
    MyBtn {
        id: btn
        anchors.centerIn: parent
        svgImg: "reset"
        shadow: false
        tap: root.tap
    }
}
