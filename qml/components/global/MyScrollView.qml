import QtQuick

// A centred view that scrolls along one axis, holding a row (horizontal) or a column (vertical)
// of its children that takes only the room they need, centred when it is smaller than the view.
//
// Properties: horizontal (default false), padding (logical pixels, default 0), bounce (default
// true: the edges overshoot), spacing (default 0). The children are the default property.
// MyScrollView.defSpaceBox: an empty 50 × 50-unit box to put between children.
Flickable {
    id: root
    default property alias children_: line.data
    property bool horizontal: false
    property real padding: 0
    property bool bounce: true
    property real spacing: 0

    readonly property Component defSpaceBox: Component { Item { width: MyScreen.u(50); height: MyScreen.u(50) } }

    clip: true
    flickableDirection: horizontal ? Flickable.HorizontalFlick : Flickable.VerticalFlick
    boundsBehavior: bounce ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
    contentWidth: horizontal ? Math.max(width, line.width + 2 * padding) : width
    contentHeight: horizontal ? height : Math.max(height, line.height + 2 * padding)
    implicitHeight: horizontal ? line.height + 2 * padding : line.height + 2 * padding
    implicitWidth: line.width + 2 * padding

    Grid {
        id: line
        columns: root.horizontal ? -1 : 1
        rows: root.horizontal ? 1 : -1
        flow: root.horizontal ? Grid.LeftToRight : Grid.TopToBottom
        spacing: root.spacing
        horizontalItemAlignment: Grid.AlignHCenter
        verticalItemAlignment: Grid.AlignVCenter
        x: Math.max(root.padding, (root.contentWidth - width) / 2)
        y: Math.max(root.padding, (root.contentHeight - height) / 2)
    }
}
