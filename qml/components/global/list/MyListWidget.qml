import QtQuick
import Tesselo.View
import Tesselo.Components

// A full list configured by properties, as a page shows one without a class of its own:
//
//   MyListWidget {
//       store: songsStore                                   // a MyListStore (or a C++ list store)
//       itemInfo: Component { Text { property var item; text: item.name } }
//       onItemTap: (item, index) => play(item)
//       onRemoveDo: indexes => removeSongs(indexes)         // a promise or a bool
//   }
//
// Or over a C++ controller whose hook methods configure the list (the song lists of later pages):
//   MyListWidget { controller: MySongsCtrl { store: songs } ; itemInfo: ... }
// The hook properties below are then not read.
//
// Components: itemInfo (required for anything to show), itemLeading, itemTags, itemActions,
// header, empty — the views of a row; a built view may declare item, index, selected, checked,
// editing and grid (MyListSlot).
//
// Hooks, resolved once when the list is complete (see MyQmlListCtrl for the forms):
//   selected(item, index) → bool            onItemTap(item, index)
//   onReflush → bool                         (a function, or {state: MyListEventState.*, fun})
//   onPositionTap()                          (a function, or {state: MyListCtrlBtnState.*, fun})
//   onAddTap → bool                          onRemoveDo(indexes) → bool
//   onRemoveDoItemTip(item, index) → text    onMenuTap(rows, editing) → rows or null
//   onEditOpen → bool                        onEditSave(list, backup, changed) → bool
//   onEditCancel(list, backup, changed) → bool
// Options: removeTipTitle, enableCheck (true), enableDrop (true), showBtnTipCount (true),
// shrinkWrap (false), isFixedSize (true: rows have the fixed height; false: each row takes its
// content's height). Like the hooks, the options are read once, when the list is complete: a value
// assigned later (from a Loader's onLoaded, say) is ignored, so a list says them where it is declared.
MyList {
    id: widget
    objectName: "myListWidget"

    property var store: null
    property var controller: null

    property var selected
    property var onItemTap
    property var onReflush
    property var onPositionTap
    property var onAddTap
    property var onRemoveDo
    property var onRemoveDoItemTip
    property var onMenuTap
    property var onEditOpen
    property var onEditSave
    property var onEditCancel
    property string removeTipTitle
    property bool enableCheck: true
    property bool enableDrop: true
    property bool showBtnTipCount: true
    property bool shrinkWrap: false
    property bool isFixedSize: true

    ctrl: controller ? controller : ownCtrl

    MyListWidgetCtrl {
        id: ownCtrl
        store: widget.controller ? null : widget.store
        isFrame: true
        enableCheck: widget.enableCheck
        enableDrop: widget.enableDrop
        showBtnTipCount: widget.showBtnTipCount
        shrinkWrap: widget.shrinkWrap
        isFixedSize: widget.isFixedSize
        removeTipTitle: widget.removeTipTitle
        selectedHook: widget.selected
        itemTapHook: widget.onItemTap
        reflushHook: widget.onReflush
        positionTapHook: widget.onPositionTap
        addTapHook: widget.onAddTap
        removeDoHook: widget.onRemoveDo
        removeDoItemTipHook: widget.onRemoveDoItemTip
        menuTapHook: widget.onMenuTap
        editOpenHook: widget.onEditOpen
        editSaveHook: widget.onEditSave
        editCancelHook: widget.onEditCancel
    }
}
