import QtQuick
import QtQuick.Controls

Rectangle {
    color: "white"
    Label { anchors.centerIn: parent; text: "Tesselo" }
}
