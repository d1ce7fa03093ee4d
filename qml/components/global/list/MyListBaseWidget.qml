import QtQuick
import Tesselo.View
import Tesselo.Components

// A list body without control bar, edit buttons, refresh or long press, for small lists:
//
//   MyListBaseWidget { store: plugins; itemInfo: ...; itemActions: ...; onItemTap: (item, i) => ... }
//
// Hooks: selected(item, index), onItemTap(item, index). Options: enableCheck (true), enableDrop
// (true), isFixedSize (true; false lets rows take their own height with 60 units of padding).
MyListBase {
    id: widget
    objectName: "myListBaseWidget"

    property var store: null
    property var controller: null
    property var selected
    property var onItemTap
    property bool enableCheck: true
    property bool enableDrop: true
    property bool isFixedSize: true

    ctrl: controller ? controller : ownCtrl

    MyListWidgetCtrl {
        id: ownCtrl
        store: widget.controller ? null : widget.store
        isFrame: false
        enableCheck: widget.enableCheck
        enableDrop: widget.enableDrop
        isFixedSize: widget.isFixedSize
        selectedHook: widget.selected
        itemTapHook: widget.onItemTap
    }
}
