import QtQuick

// Where a list builds one of a row's views from the list's component (itemInfo, itemLeading,
// itemTags, itemActions). The built view may declare any of these properties; the slot keeps
// them bound:
//   item      the row's item
//   index     the row's index
//   selected  the row is marked (never in edit mode)
//   checked   the row is checked
//   editing   the list is in edit mode
//   grid      the row is a grid cell
// With fitWidth/fitHeight set (the square of a grid cell), the built view takes that size.
Loader {
    id: slot
    property var rowItem
    property int rowIndex: -1
    property bool rowSelected: false
    property bool rowChecked: false
    property bool rowEditing: false
    property bool rowGrid: false
    property real fitWidth: -1
    property real fitHeight: -1

    active: sourceComponent !== null
    visible: active

    onLoaded: {
        const built = slot.item
        const bind = (name, getter) => { if (name in built) built[name] = Qt.binding(getter) }
        bind("item", () => slot.rowItem)
        bind("index", () => slot.rowIndex)
        bind("selected", () => slot.rowSelected)
        bind("checked", () => slot.rowChecked)
        bind("editing", () => slot.rowEditing)
        bind("grid", () => slot.rowGrid)
    }

    // The fitted size holds over the built view's own size for as long as it is given, whenever
    // it comes (a cell's square may be sized after its views are built) and however the view's
    // own bindings change afterwards.
    Binding {
        target: slot.item
        property: "width"
        value: slot.fitWidth
        when: slot.item !== null && slot.fitWidth >= 0
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: slot.item
        property: "height"
        value: slot.fitHeight
        when: slot.item !== null && slot.fitHeight >= 0
        restoreMode: Binding.RestoreNone
    }
}
