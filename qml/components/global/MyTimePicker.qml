import QtQuick
import QtQuick.Controls

// A wheel picker of a duration, centred, on a transparent background, its numbers in the main
// text style; every change calls `changed` with the new duration in seconds. Minutes and
// seconds step by one; on a desktop a notch of the mouse wheel turns a wheel one step (down: the
// next number) and the wheel event goes no further.
//
// Properties: seconds (the initial duration), withSeconds (default true: hours, minutes,
// seconds; false: hours and minutes). Signal: changed(seconds).
Row {
    id: root
    property int seconds: 0
    property bool withSeconds: true
    signal changed(int seconds)

    spacing: MyScreen.u(20)

    readonly property int value: hours.currentIndex * 3600 + minutes.currentIndex * 60 + (withSeconds ? secs.currentIndex : 0)
    onValueChanged: if (_ready) root.changed(value)
    property bool _ready: false
    Component.onCompleted: _ready = true

    component Wheel: Tumbler {
        id: wheel
        property string unit
        visibleItemCount: 3
        width: MyScreen.u(160)
        height: MyScreen.u(360)
        background: null
        property real _wheelRest: 0
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            onWheel: event => {
                event.accepted = true
                wheel._wheelRest += event.angleDelta.y
                const steps = Math.trunc(wheel._wheelRest / 120)
                if (steps === 0 || wheel.count <= 0)
                    return
                wheel._wheelRest -= steps * 120
                wheel.currentIndex = ((wheel.currentIndex - steps) % wheel.count + wheel.count) % wheel.count
            }
        }
        delegate: Component {
            MyTextMain {
                required property int index
                required property var modelData
                text: (modelData < 10 ? "0" : "") + modelData
                fontSize: 60
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
            }
        }
    }

    Wheel { id: hours; objectName: "hours"; model: 24; currentIndex: Math.floor(root.seconds / 3600) % 24 }
    MyTextMain { text: ":"; fontSize: 60; anchors.verticalCenter: parent.verticalCenter }
    Wheel { id: minutes; objectName: "minutes"; model: 60; currentIndex: Math.floor(root.seconds / 60) % 60 }
    MyTextMain { visible: root.withSeconds; text: ":"; fontSize: 60; anchors.verticalCenter: parent.verticalCenter }
    Wheel { id: secs; objectName: "seconds"; visible: root.withSeconds; model: 60; currentIndex: root.seconds % 60 }
}
