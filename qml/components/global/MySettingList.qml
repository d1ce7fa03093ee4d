import QtQuick
import Tesselo.View

// The settings list: a MySimpleList of settings rows (MySettingListItemData objects:
// {leaderSvgName, leaderSvgImg, title, infoCross, rightWidget (a Component or null), emphasis,
// onTap(controller, item, index)}; an empty text counts as none).
//   lead:    leaderSvgName — the tinted icon, 70 units, coloured by position (MyKit.listIconColor)
//            when the theme store's coloured list icons are on, else the plain button colour;
//            else leaderSvgImg — the picture, 80 units, never dimmed; else no lead slot.
//   middle:  30 units of space above, below and to the right: the title (emphasis: main text,
//            normal weight; else secondary text 50 sp), one line with an ellipsis; then, when
//            infoCross is set, a 10-unit gap and infoCross as secondary text, wrapped, never cut.
//   right:   rightWidget, or nothing.
//   tap:     the row's onTap with (controller, item, index); a row without one does nothing.
//
// Properties: controller (required), padding (default 50 units left and right), scrolls,
// bounce (see MySimpleList). Read-only: list (the MySimpleList).
Item {
    id: root
    required property MySimpleListController controller
    property var padding: ({ left: 50, top: 0, right: 50, bottom: 0 })
    property bool scrolls: false
    property bool bounce: true
    readonly property alias list: simple

    // Read when the list builds (a change of the switch shows at the next rebuild).
    readonly property bool _colored: MyKitTheme.listIconColored

    width: parent ? parent.width : implicitWidth
    implicitHeight: simple.implicitHeight

    function _text(v) { return v === undefined || v === null ? "" : String(v) }

    MySimpleList {
        id: simple
        anchors.fill: parent
        controller: root.controller
        padding: root.padding
        scrolls: root.scrolls
        bounce: root.bounce
        tap: (c, item, i) => { if (item && typeof item.onTap === "function") item.onTap(c, item, i) }
        hasLead: (item, i) => root._text(item.leaderSvgName) !== "" || root._text(item.leaderSvgImg) !== ""
        leadComponent: Item {
            readonly property var rowItem: parent ? parent.rowItem : null
            readonly property int rowIndex: parent ? parent.rowIndex : 0
            implicitHeight: MyScreen.u(80)
            width: MyScreen.u(120)
            MySvg {
                objectName: "leadSvg"
                visible: root._text(rowItem.leaderSvgName) !== ""
                anchors.centerIn: parent
                name: root._text(rowItem.leaderSvgName)
                size: 70
                color: root._colored ? MyKit.listIconColor(rowIndex)
                                     : MyKitTheme.colorOr("btnSimpleContentColor", MyKitTheme.theme.btnSimpleContentColor)
            }
            MySvgImage {
                objectName: "leadImg"
                visible: root._text(rowItem.leaderSvgName) === ""
                anchors.centerIn: parent
                name: visible ? root._text(rowItem.leaderSvgImg) : ""
                size: 80
                dimmed: false
            }
        }
        contentComponent: Column {
            readonly property var rowItem: parent ? parent.rowItem : null
            topPadding: MyScreen.u(30)
            bottomPadding: MyScreen.u(30)
            rightPadding: MyScreen.u(30)
            Loader {
                width: parent.width - parent.rightPadding
                sourceComponent: parent.rowItem.emphasis ? emphasised : plain
                readonly property string title: root._text(parent.rowItem.title)
            }
            Item { width: 1; height: MyScreen.u(10); visible: info.visible }
            MyTextCross {
                id: info
                objectName: "rowInfo"
                visible: root._text(parent.rowItem.infoCross) !== ""
                width: parent.width - parent.rightPadding
                text: root._text(parent.rowItem.infoCross)
                horizontalAlignment: Text.AlignLeft
            }
        }
        rightComponent: Loader {
            readonly property var rowItem: parent ? parent.rowItem : null
            sourceComponent: rowItem && rowItem.rightWidget ? rowItem.rightWidget : null
        }
    }
    Component {
        id: emphasised
        MyTextMain { objectName: "rowTitle"; text: parent.title; maxLines: 1; fontWeight: Font.Normal }
    }
    Component {
        id: plain
        MyTextCross { objectName: "rowTitle"; text: parent.title; fontSize: 50; maxLines: 1 }
    }
}
