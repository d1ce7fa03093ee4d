import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Server

// "/serverManage/app/download" ("客户端下载"): the row to the maker's download site, then one row
// per build the service offers (AppDownloadPageCtrl): its picture, name and version, its
// description, and " 下载 ", which opens the build's link or, with several packages, the sheet
// to choose one. The placeholder shows until the list arrived; a failed list leaves the header.
MyPageBase {
    id: page
    objectName: "appDownloadPage"
    title: "客户端下载"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    AppDownloadPageCtrl {
        id: ctrl
        Component.onCompleted: ctrl.loadTask().then(() => {
            store.updateList(ctrl.rows, false)
            store.setIsAllShimmer(false)
        })
    }
    MyListStore { id: store; startShimmer: true }

    property var choice: ({})
    function download(index) {
        const answer = ctrl.download(index)
        if (!answer.sheet)
            return
        page.choice = answer
        // Titles in the main style; only the suggested package's button is emphasised.
        choiceRows.update_list(answer.entries.map(entry => Object.assign(MySettingListItemData.make({
            title: entry.name, infoCross: entry.depict, emphasis: true,
            rightWidget: entry.emphasis ? entryButtonSelected : entryButton
        }), { link: entry.link })))
        MyPopup.showSelect(answer.title, { controller: choiceRows, depict: answer.depict })
    }

    MySimpleListController { id: choiceRows }
    component EntryButton: Item {
        id: entry
        property bool emphasis: false
        readonly property var rowItem: parent ? parent.rowItem : null
        implicitWidth: btn.width
        implicitHeight: btn.height
        MyBtn {
            id: btn
            objectName: "entryDownload"
            anchors.centerIn: parent
            text: " 下载 "
            selected: entry.emphasis
            tap: () => { if (entry.rowItem) ctrl.openLink(entry.rowItem.link) }
        }
    }
    Component { id: entryButton; EntryButton {} }
    Component { id: entryButtonSelected; EntryButton { emphasis: true } }

    MyListBaseWidget {
        id: list
        objectName: "appDownloadList"
        anchors.fill: parent
        store: store
        enableCheck: false
        enableDrop: false
        isFixedSize: false

        header: Component {
            MySettingContentBlock {
                margin: 0
                MyGestureDetector {
                    objectName: "downloadSite"
                    width: parent.width
                    height: MyScreen.u(120)
                    onTapped: ctrl.openSite()
                    Row {
                        anchors.fill: parent
                        spacing: MyScreen.u(30)
                        MySvg {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "desktop_d"
                            size: 80
                            color: ThemeStore.mytheme.primaryColor
                        }
                        MyTextMain {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - MyScreen.u(80 + 80 + 60)
                            text: "前往官网下载"
                            horizontalAlignment: Text.AlignLeft
                            maxLines: 1
                        }
                        MySimpleBtn_pointRight { anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
        }
        itemLeading: Component {
            MyImage {
                property var item
                imageWidth: 160
                imageHeight: 160
                borderRadius: 40
                showShadow: true
                showBorder: true
                enableImageForegroundColor: false
                src: item ? MyImageKit.sourceText(MyImageKit.Asset, item.picture) : ""
            }
        }
        itemInfo: Component {
            Column {
                id: info
                property var item
                x: MyScreen.u(30)
                spacing: MyScreen.u(10)
                Row {
                    spacing: MyScreen.u(20)
                    MyTextMain {
                        objectName: "buildName"
                        anchors.verticalCenter: parent.verticalCenter
                        text: info.item ? info.item.showName : ""
                        maxLines: 1
                    }
                    MyTag {
                        anchors.verticalCenter: parent.verticalCenter
                        text: info.item ? info.item.versionStr : ""
                    }
                }
                MyTextCross {
                    objectName: "buildDepict"
                    width: info.width - MyScreen.u(30)
                    text: info.item ? info.item.depict : ""
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
        // In an item of its own: the list marks a view's own `selected` with the row's state.
        itemActions: Component {
            Item {
                id: action
                property int index: -1
                implicitWidth: button.width
                implicitHeight: button.height
                MyBtn {
                    id: button
                    objectName: "buildDownload"
                    text: " 下载 "
                    selected: true
                    tap: () => page.download(action.index)
                }
            }
        }
    }
}
