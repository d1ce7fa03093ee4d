import QtQuick

// The explanation line lists put under their rows: secondary text, one line, centred, cut with
// an ellipsis.
//
// Properties: text.
MyTextCross {
    width: parent ? parent.width : implicitWidth
    maxLines: 1
    horizontalAlignment: Text.AlignHCenter
}
