import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/about": the logo (a long press opens the hidden settings), name, version and branch,
// the rows of AboutPageCtrl (update check, change log, web addresses behind a confirmation,
// the developer's contacts, the licences) and the footer. Narrow: one scrolling column with the
// footer under the list; wide: the header block, footer inside, beside the list.
MyPageBaseVH {
    id: page
    objectName: "aboutPage"
    title: "关于"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    AboutPageCtrl { id: ctrl }
    property string changeLogText

    function confirmOpen(title, text, url) {
        MyPopup.showGetAlert(title, { contentStr: text, onConfirm: dialog => { ctrl.openUrl(url); dialog.close(true) } })
    }
    function tapRow(row) {
        switch (row.action) {
        case "checkUpdate": return ctrl.checkUpdateTask()
        case "changeLog":
            return ctrl.changeLogTask().then(log => {
                page.changeLogText = log.markdown
                MyPopup.showBottomSheet(log.markdown === "" ? emptyLog : changeLog, "更新日志", {})
            })
        case "confirm": return page.confirmOpen(row.confirmTitle, row.confirmText, row.url)
        case "developer": return MyPopup.showBottomSheet(developerSheet, "开发者", {})
        case "route": return MyRoute.toNamed(row.url)
        }
    }

    Component { id: arrow; MySimpleBtn_pointRight {} }
    MySimpleListController {
        id: rows
        Component.onCompleted: update_list(ctrl.rows().map(row => MySettingListItemData.make({
            leaderSvgName: row.svg, title: row.title, infoCross: row.infoCross, emphasis: true,
            rightWidget: arrow, onTap: () => page.tapRow(row)
        })))
    }

    Component {
        id: changeLog
        MyMarkdown { markdown: page.changeLogText }
    }
    Component {
        id: emptyLog
        Item {
            implicitHeight: MyScreen.u(200)
            MyTextCross {
                anchors.centerIn: parent
                text: "[空空如也]"
                fontSize: 42
                maxLines: 1
            }
        }
    }

    // ---- the developer sheet
    Component {
        id: developerCard
        Column {
            Item {
                width: parent.width
                height: MyScreen.u(250)
                MyImage {
                    anchors.centerIn: parent
                    imageWidth: 150
                    imageHeight: 150
                    circle: true
                    showShadow: true
                    showBorder: true
                    padding: 6
                    src: MyImageKit.sourceText(MyImageKit.Asset, "images/Wendrick_s.jpg")
                }
            }
            Item {
                width: parent.width
                height: MyScreen.u(100)
                MyTextMain {
                    anchors.centerIn: parent
                    text: ctrl.developer
                    maxLines: 1
                }
            }
        }
    }
    Component {
        id: contacts
        MyMarkdown { markdown: ctrl.contactMarkdown }
    }
    Component {
        id: developerSheet
        MyAdaptiveVHLayout {
            narrowBody: Column {
                Loader { id: card; width: parent.width; sourceComponent: developerCard }
                Loader { width: parent.width; height: parent.height - card.height; sourceComponent: contacts }
            }
            wideBody: Item {
                Loader { anchors.centerIn: parent; width: parent.width; sourceComponent: developerCard }
            }
            wideSecondaryBody: contacts
        }
    }

    // ---- the header block and the footer
    Component {
        id: footerBlock
        Column {
            MyTextCross {
                width: parent.width
                text: ctrl.rights
                maxLines: 1
                horizontalAlignment: Text.AlignHCenter
            }
            MyGestureDetector {
                objectName: "registration"
                anchors.horizontalCenter: parent.horizontalCenter
                onTapped: page.confirmOpen("是否跳转 备案信息？", "", ctrl.registryUrl)
                MyTextCross { text: ctrl.registration; maxLines: 1 }
            }
        }
    }
    component HeaderBlock: MySettingContentBlock {
        id: header
        property Component footer: null
        property string versionLine
        signal logoLongPressed()
        Column {
            width: parent.width
            Item { width: 1; height: MyScreen.u(30) }
            Item {
                objectName: "aboutLogo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: logo.width
                height: logo.height
                MyImage {
                    id: logo
                    imageWidth: 200
                    imageHeight: 200
                    borderRadius: 50
                    fit: Image.PreserveAspectCrop
                    showShadow: true
                    showBorder: true
                    enableImageForegroundColor: false
                    src: MyImageKit.sourceText(MyImageKit.Asset, "images/logo-full.png")
                }
                TapHandler { onLongPressed: header.logoLongPressed() }
            }
            Item { width: 1; height: MyScreen.u(30) }
            MyTextMain {
                width: parent.width
                text: MyViewStr.texts.main_title
                maxLines: 1
                horizontalAlignment: Text.AlignHCenter
            }
            Item { width: 1; height: MyScreen.u(30) }
            MyTextCross {
                width: parent.width
                text: header.versionLine
                maxLines: 1
                horizontalAlignment: Text.AlignHCenter
            }
            MyTextCross {
                width: parent.width
                text: "分支: " + SettingStore.appBranchName
                maxLines: 1
                horizontalAlignment: Text.AlignHCenter
            }
            Loader { width: parent.width; active: header.footer !== null; sourceComponent: header.footer }
        }
    }
    Component {
        id: headerNarrow
        HeaderBlock { versionLine: ctrl.versionLine; onLogoLongPressed: MyRoute.toNamed("/setting/hideSetting") }
    }
    Component {
        id: headerWide
        HeaderBlock { footer: footerBlock; versionLine: ctrl.versionLine; onLogoLongPressed: MyRoute.toNamed("/setting/hideSetting") }
    }
    Component {
        id: settingList
        MySettingList { objectName: "aboutList"; controller: rows }
    }
    Component { id: gap; Item { height: MyScreen.u(50) } }

    Component {
        id: scrollColumn
        Flickable {
            property var blocks: []
            contentHeight: column.height
            boundsBehavior: Flickable.DragAndOvershootBounds
            flickableDirection: Flickable.VerticalFlick
            clip: true
            Column {
                id: column
                width: parent.width
                Repeater {
                    model: blocks
                    Loader { required property var modelData; width: column.width; sourceComponent: modelData }
                }
            }
        }
    }

    narrowBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [headerNarrow, gap, settingList, footerBlock, gap] }
    wideBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [gap, headerWide] }
    wideSecondaryBody: Loader { sourceComponent: scrollColumn; onLoaded: item.blocks = [settingList] }
}
