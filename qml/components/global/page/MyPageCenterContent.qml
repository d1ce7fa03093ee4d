import QtQuick
import Tesselo.Components

// Page content as the kit's vertical scroll view (centred when smaller than the space), with a
// bouncing scroll, filling the space. The children are the default property.
MyScrollView {
    horizontal: false
    bounce: true
}
