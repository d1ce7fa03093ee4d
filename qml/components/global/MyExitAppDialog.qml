import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesselo.Stores

// Asked by the close button when the user has not chosen what it does: quit, or hide the window
// and play on (offered only while the desktop has a tray to bring the window back). With
// "记住我的选择" on, the answer becomes the close button's behaviour.
// Escape or a press outside only closes the dialog.
Dialog {
    id: dialog
    property real unit: 1
    property bool remember: false
    property bool hideOffered: true

    title: "退出应用"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Math.max(320, 900 * unit), Overlay.overlay ? Overlay.overlay.width - 40 : 480)
    onAboutToShow: {
        remember = false
        hideOffered = GlobalStore.canPlayInBackground()
    }

    function answer(quit) {
        const keep = remember
        close()
        GlobalStore.answerExitAsk(quit, keep)
    }

    contentItem: RowLayout {
        spacing: 20 * dialog.unit
        Label {
            objectName: "exitRememberText"
            Layout.fillWidth: true
            Layout.margins: 50 * dialog.unit
            Layout.rightMargin: 0
            text: "记住我的选择"
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            TapHandler { onTapped: dialog.remember = !dialog.remember }
        }
        Switch {
            objectName: "exitRememberSwitch"
            Layout.margins: 50 * dialog.unit
            Layout.leftMargin: 0
            checked: dialog.remember
            onToggled: dialog.remember = checked
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "exitAppQuit"
            text: "退出应用"
            flat: true
            onClicked: dialog.answer(true)
        }
        Button {
            objectName: "exitAppHide"
            text: "后台播放"
            highlighted: true
            visible: dialog.hideOffered
            onClicked: dialog.answer(false)
        }
    }
}
