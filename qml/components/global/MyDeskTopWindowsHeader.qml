import QtQuick
import QtQuick.Window
import Tesselo.Stores
import Tesselo.View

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
                // Cut to the rounded box and decoded by the image provider on a worker: no
                // effect shader and no picture decoding on the way to the first frame.
                objectName: "titleBarLogo"
                anchors.fill: parent
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
                source: width <= 0 || height <= 0 ? ""
                        : MyImageKit.providerUrl(MyImageKit.sourceText(MyImageKit.Asset, "images/logo-full.png"),
                                                 MyImageKit.Undefined, "transparent", false, logo.radius, width, height)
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
