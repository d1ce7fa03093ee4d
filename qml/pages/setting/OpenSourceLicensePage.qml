import QtQuick
import Tesselo.App
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/openSourceLicense": the licences of the libraries Tesselo uses, the text the build
// wrote. It shows "空空如也~" until the file is read (on a worker); the text is laid out in blocks
// as the list reaches them, so a long text never holds the window up.
MyPageBase {
    id: page
    objectName: "openSourceLicensePage"
    title: "开源许可"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    OpenSourceLicenseCtrl { id: ctrl }
    Component.onCompleted: ctrl.start()

    ListView {
        objectName: "licenseList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        model: ctrl.fragments
        cacheBuffer: MyScreen.u(600)
        delegate: Item {
            required property string modelData
            width: ListView.view.width
            height: fragment.implicitHeight + MyScreen.u(10)
            MyMarkdown {
                id: fragment
                x: MyScreen.u(50)
                width: parent.width - MyScreen.u(100)
                height: implicitHeight
                shrink: true
                padding: 0
                markdown: modelData
            }
        }
        header: Item { width: 1; height: MyScreen.u(50) }
        footer: Item { width: 1; height: MyScreen.u(70) }
    }
}
