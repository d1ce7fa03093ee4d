import QtQuick
import Tesselo.View

// A one-line password input: a MyInput with its text hidden until the eye button (flat, "eye_d"
// while hidden, "eye_l" while shown) is tapped. It starts hidden.
//
// Properties: holder (required), labelText (required), hintText, errText, regex, countMaxLimit,
// autofillHints, margin. Read-only: hidden. Function: shiftEnableHide() toggles it.
// Signals: changed(text), editingComplete(), submitted(text) (Enter).
Item {
    id: root
    required property MyTextHolder holder
    required property string labelText
    property string hintText
    property string errText
    property var regex: null
    property int countMaxLimit: -1
    property var autofillHints: null
    property real margin: 0

    property bool hidden: true
    readonly property alias input: frame
    signal changed(string text)
    signal editingComplete()
    signal submitted(string text)

    function shiftEnableHide() { hidden = !hidden }

    width: parent ? parent.width : implicitWidth
    implicitWidth: frame.implicitWidth
    implicitHeight: frame.implicitHeight

    MyInput {
        id: frame
        width: root.width
        holder: root.holder
        labelText: root.labelText
        hintText: root.hintText
        errText: root.errText
        regex: root.regex
        countMaxLimit: root.countMaxLimit
        autofillHints: root.autofillHints
        margin: root.margin
        hideText: root.hidden
        onChanged: text => root.changed(text)
        onEditingComplete: root.editingComplete()
        onSubmitted: text => root.submitted(text)
        trailing: MyBtn {
            objectName: "eyeBtn"
            svgName: root.hidden ? "eye_d" : "eye_l"
            shadow: false
            tap: () => root.shiftEnableHide()
        }
    }
}
