import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.Components
import Tesselo.Tabs

// The tab frame's app bar, as high as a page header: the drawer button, the search box (a tap
// opens "/search"; from the animation level Medium it flies into the search page's keyword box)
// and the notice button (selected while a newer notice than the ignored one is known).
Item {
    id: bar
    objectName: "tabsAppBar"
    height: MyScreen.u(180)
    readonly property var theme: ThemeStore.mytheme

    Item {
        id: box
        anchors.fill: parent
        anchors.leftMargin: MyScreen.u(30)
        anchors.rightMargin: MyScreen.u(30)
        anchors.topMargin: MyScreen.u(10)
        MyBoxDecoration {
            anchors.fill: parent
            decoration: box.width > 0 ? { empty: false, color: bar.theme.appbarBackgroundColor, radius: MyScreen.u(60),
                                          circle: false, shadows: bar.theme.appbarShadow(bar.height, MyScreen.factor) || [] }
                                      : null
        }
        Row {
            anchors.fill: parent
            anchors.margins: MyScreen.u(10)
            Item {
                width: MyScreen.u(150)
                height: parent.height
                MyBtn {
                    objectName: "drawerButton"
                    anchors.centerIn: parent
                    svgName: "list"
                    shadow: false
                    tap: () => GlobalStore.toggleDrawer()
                }
            }
            Item {
                width: parent.width - 2 * MyScreen.u(150)
                height: parent.height
                Rectangle {
                    id: searchBox
                    objectName: "searchBox"
                    anchors.centerIn: parent
                    width: parent.width
                    height: Math.max(0, bar.height - MyScreen.u(60))
                    radius: height / 2
                    color: bar.theme.appbarBackgroundColorCross
                    Row {
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - MyScreen.u(40))
                        spacing: MyScreen.u(20)
                        MySvg {
                            id: searchIcon
                            anchors.verticalCenter: parent.verticalCenter
                            name: "search_l"
                            size: 60
                            color: bar.theme.textCrossColor
                        }
                        MyTextCross {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, searchBox.width - MyScreen.u(120))
                            text: MyViewStr.texts.labelText_search
                            maxLines: 1
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: MyRoute.toNamed("/search")
                    }
                    SharedFlight { tag: "Global Search Bar" }
                }
            }
            Item {
                width: MyScreen.u(150)
                height: parent.height
                MyBtn {
                    objectName: "noticeButton"
                    anchors.centerIn: parent
                    svgName: "tip_d"
                    circle: true
                    selected: TabsPageState.noticeSelected
                    shadow: TabsPageState.noticeSelected
                    tap: () => TabsPageState.noticeTap()
                }
            }
        }
    }
}
