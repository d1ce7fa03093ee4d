import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Tabs

// The welcome page "/hello": a block titled "欢迎使用Tesselo" with the tabs "使用帮助", "推荐功能"
// and "新功能" over the chosen tab's entries, and " 开始使用 ", which closes the page. The chosen
// tab is HelloPageState.showType (it outlives the page); the entries and what a tap does are
// HelloPageState's. Entries with a sheet of their own open it here.
Item {
    id: page
    objectName: "helloPage"
    property int routeEntryId: 0
    property var routeArguments
    readonly property var theme: ThemeStore.mytheme
    readonly property var labels: ["使用帮助", "推荐功能", "新功能"]

    // The background gradient, without the page picture.
    MyBoxDecoration {
        anchors.fill: parent
        decoration: ({ empty: false, color: page.theme.backgroundColor, gradient: page.theme.backgroundGradient || null,
                       radius: 0, circle: false, shadows: [] })
    }

    // The guide sheet shown last; its content reads it once, when made.
    property string guideName
    Component {
        id: guideContent
        MyMarkdown {
            objectName: "guideMarkdown"
            shrink: false
            Component.onCompleted: markdown = HelloPageState.guideText(page.guideName)
        }
    }
    Connections {
        target: HelloPageState
        function onSheetRequested(action, sheet) {
            if (action === 1) {
                MyPopup.showSelect("减少卡顿", {
                    depict: HelloPageState.lagDescription(),
                    data: HelloPageState.lagRows().map(r => MySettingListItemData.make({ title: r.title, infoCross: r.text,
                                                                                         emphasis: true }))
                })
            } else if (action === 2) {
                page.guideName = sheet
                MyPopup.showBottomSheet(guideContent, sheet, {})
            }
        }
    }

    Column {
        anchors.fill: parent
        MySettingTitleContentBlock {
            id: block
            objectName: "helloBlock"
            width: parent.width
            height: parent.height - MyScreen.u(180)
            title: "欢迎使用Tesselo"
            margin: ({ left: 50, top: 50, right: 50, bottom: 50 })
            Column {
                width: parent.width
                height: block.height - MyScreen.u(400)
                Row {
                    id: tabRow
                    width: parent.width
                    height: MyScreen.u(100)
                    Repeater {
                        model: 3
                        Item {
                            required property int index
                            width: tabRow.width / 3
                            height: tabRow.height
                            MyTextLine {
                                objectName: "helloTab" + index
                                anchors.centerIn: parent
                                text: page.labels[index]
                                selected: HelloPageState.showType === index
                                tap: () => HelloPageState.showType = index
                            }
                        }
                    }
                }
                Loader {
                    objectName: "helloEntries"
                    width: parent.width
                    height: parent.height - tabRow.height
                    // Keyed by the tab: a switch builds a new list.
                    sourceComponent: HelloPageState.showType === 0 ? list0 : HelloPageState.showType === 1 ? list1 : list2
                }
            }
        }
        Item {
            width: parent.width
            height: MyScreen.u(180)
            MyBtn {
                objectName: "startButton"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                svgImg: "up"
                text: " 开始使用 "
                selected: true
                tap: () => MyRoute.back()
            }
        }
    }

    Component { id: list0; HelloTipList { tab: 0 } }
    Component { id: list1; HelloTipList { tab: 1 } }
    Component { id: list2; HelloTipList { tab: 2 } }

    component HelloTipList: MySimpleList {
        id: list
        required property int tab
        controller: MySimpleListController {
            Component.onCompleted: update_list(HelloPageState.entriesOf(list.tab))
        }
        scrolls: true
        bounce: true
        tap: (controller, item, index) => HelloPageState.tap(list.tab, index)
        contentComponent: Component {
            Column {
                readonly property var row: parent ? parent.rowItem : null
                width: parent ? parent.width : 0
                topPadding: MyScreen.u(30)
                bottomPadding: MyScreen.u(30)
                spacing: MyScreen.u(10)
                MyTextMain {
                    width: parent.width
                    text: row ? row.title : ""
                    fontWeight: Font.Normal
                    maxLines: 1
                    elide: Text.ElideRight
                }
                MyTextCross {
                    width: parent.width
                    visible: row !== null && row.text !== ""
                    text: row ? row.text : ""
                    wrapMode: Text.Wrap
                }
            }
        }
        rightComponent: Component {
            Item {
                readonly property var row: parent ? parent.rowItem : null
                implicitWidth: MyScreen.u(64)
                implicitHeight: MyScreen.u(64)
                MySimpleBtn_pointRight {
                    anchors.centerIn: parent
                    visible: parent.row !== null && parent.row.arrow
                }
            }
        }
    }
}
