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
Loader {
    id: slot
    property var rowItem
    property int rowIndex: -1
    property bool rowSelected: false
    property bool rowChecked: false
    property bool rowEditing: false
    property bool rowGrid: false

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
}
