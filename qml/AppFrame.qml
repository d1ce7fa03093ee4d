import QtQuick
import QtQuick.Controls
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components
import Tesselo.Pages

// The application frame: the tab frame with the route stack over it and the file-drop target.
Item {
    id: frame

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: TabsPage { id: tabsPage }
    }

    DropArea {
        anchors.fill: parent
        onDropped: (drop) => {
            if (drop.hasUrls)
                PlaylistStore.playDroppedUrls(drop.urls)
        }
    }

    Connections {
        target: MyApp
        function onSelectTabRequested(index) { tabsPage.toTabsPage(index) }
        function onOpenRouteRequested(route, args) {
            stack.push("qrc:/Tesselo/Components/global/MyPlaceholderPage.qml", { routeName: route })
        }
    }

    Dialog {
        id: privacyDialog
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        title: "用户协议与隐私政策"
        Label {
            width: 360
            wrapMode: Text.Wrap
            text: "Tesselo 只在本机保存您的歌单、设置与缓存；登录后，歌单等数据会同步到您的账号。继续使用即表示您同意用户协议与隐私政策。"
        }
        footer: DialogButtonBox {
            Button { text: "同意"; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { text: "不同意"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: SettingStore.answerPrivacy(true)
        onRejected: SettingStore.answerPrivacy(false)
    }

    Connections {
        target: SettingStore
        function onPrivacyDialogRequested() { privacyDialog.open() }
    }
}
