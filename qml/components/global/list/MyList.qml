import QtQuick
import Tesselo.Components

// A full list: the control bar over the body (MyListBase). The controller drives edit mode on its
// store; `controlContent` is the list's own part of the bar (a folder list's path, for one).
// With shrinkWrap the list is as tall as its content.
Item {
    id: frame
    objectName: "myList"

    property var ctrl: null
    readonly property var listStore: ctrl ? ctrl.store : null
    property Component itemInfo: null
    property Component itemLeading: null
    property Component itemTags: null
    property Component itemActions: null
    property Component header: null
    property Component empty: null
    property Component controlContent: null
    readonly property alias body: body
    readonly property alias bar: bar

    implicitHeight: bar.height + body.implicitHeight

    MyListControlBar {
        id: bar
        width: parent.width
        height: implicitHeight
        ctrl: frame.ctrl
        content: frame.controlContent
    }
    MyListBase {
        id: body
        y: bar.height
        width: parent.width
        height: frame.ctrl && frame.ctrl.shrinkWrap ? implicitHeight : parent.height - bar.height
        ctrl: frame.ctrl
        itemInfo: frame.itemInfo
        itemLeading: frame.itemLeading
        itemTags: frame.itemTags
        itemActions: frame.itemActions
        header: frame.header
        empty: frame.empty
    }
}
