import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Tesselo.Stores

// The program's own title bar: the logo (press and move to move the window), then pin,
// minimise, maximise and close. Sizes are design units; `unit` is the size of one.
Item {
    id: header
    property real unit: 1
    readonly property Window window: Window.window

    implicitHeight: 150 * unit

    Item {
        id: dragPart
        objectName: "titleBarDrag"
        anchors {
            left: parent.left; leftMargin: 30 * header.unit
            right: buttons.left
            top: parent.top; topMargin: 10 * header.unit
            bottom: parent.bottom; bottomMargin: 10 * header.unit
        }

        Rectangle {
            id: logo
            width: 100 * header.unit
            height: width
            anchors.verticalCenter: parent.verticalCenter
            radius: 30 * header.unit
            color: "transparent"
            border.color: ThemeStore.isNight ? Qt.rgba(1, 1, 1, 0.15) : Qt.rgba(0, 0, 0, 0.15)
            border.width: 1

            Image {
                id: logoImage
                anchors.fill: parent
                source: "qrc:/images/logo-full.png"
                fillMode: Image.PreserveAspectCrop
                sourceSize: Qt.size(width * 2, height * 2)
                visible: false
            }
            OpacityMask {
                anchors.fill: parent
                source: logoImage
                maskSource: Rectangle {
                    width: logo.width
                    height: logo.height
                    radius: logo.radius
                }
            }
        }

        MyWindowMover {
            objectName: "windowMover"
            anchors.fill: parent
            window: header.window
        }
    }

    Row {
        id: buttons
        anchors {
            right: parent.right; rightMargin: 50 * header.unit
            verticalCenter: parent.verticalCenter
        }
        spacing: 50 * header.unit

        MyTitleBarButton {
            objectName: "titleBarPin"
            unit: header.unit
            icon: GlobalStore.isAlwaysTop ? "pin_l" : "pin_d"
            night: ThemeStore.isNight && !GlobalStore.isAlwaysTop   // the pinned pin is blue in both
            onClicked: GlobalStore.toggleAlwaysTopWindow()
        }
        MyTitleBarButton {
            objectName: "titleBarMinimise"
            unit: header.unit
            icon: "subtract"
            night: ThemeStore.isNight
            onClicked: header.window.showMinimized()
        }
        MyTitleBarButton {
            objectName: "titleBarMaximise"
            unit: header.unit
            icon: "expand"
            night: ThemeStore.isNight
            onClicked: {
                if (header.window.visibility === Window.Maximized)
                    header.window.showNormal()
                else
                    header.window.showMaximized()
            }
        }
        MyTitleBarButton {
            objectName: "titleBarClose"
            unit: header.unit
            icon: "cancel"
            night: ThemeStore.isNight
            onClicked: GlobalStore.exitAppBtnClick()
        }
    }
}
