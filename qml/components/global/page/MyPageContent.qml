import QtQuick

// Page content as a vertical list of its children that fills the space and always scrolls, with a
// bounce at its ends. The children are the default property.
Flickable {
    id: root
    default property alias children: column.data
    property alias spacing: column.spacing
    contentHeight: Math.max(column.implicitHeight, height + 1)
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true
    Column {
        id: column
        width: root.width
    }
}
