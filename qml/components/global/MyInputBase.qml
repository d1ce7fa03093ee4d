import QtQuick
import Tesselo.View

// The text field of the kit, bound to a text holder that always carries the current text.
//
// On creation the field takes the holder's text, fully selected (typing replaces it), and
// `changed` fires once with it. Every change goes to the holder, the format check (`regex`
// finding a match anywhere) and the counter (UTF-16 units, "count/limit"; the limit is only
// shown, never enforced); then `changed(text)` fires.
//
// Properties: holder (MyTextHolder, required), labelText (shown in the field while it is empty
// and above it otherwise; its line above is kept either way), hintText, errText (shown under the
// field while the format is wrong; its line is kept either way), regex (a RegExp; none: always right), countMaxLimit (-1: no counter), lines (1: one
// line; more: a multi-line field), hideText (draws "•"), autofillHints (kept for callers; the
// desktop has no autofill). Read-only: formatOk, field (the text item).
// Signals: changed(text), tappedField(), editingComplete(), submitted(text).
Item {
    id: root
    required property MyTextHolder holder
    property string labelText
    property string hintText
    property string errText
    property var regex: null
    property int countMaxLimit: -1
    property int lines: 1
    property bool hideText: false
    property var autofillHints: null

    readonly property bool formatOk: state_.formatOk
    readonly property Item field: lines > 1 ? multi : single
    signal changed(string text)
    signal tappedField()
    signal editingComplete()
    signal submitted(string text)

    readonly property real _font: MyScreen.u(42)
    readonly property color _textColor: formatOk ? MyKitTheme.theme.textMainColor : MyKitTheme.theme.errorColor
    readonly property color _crossColor: MyKitTheme.theme.textCrossColor

    implicitWidth: MyScreen.u(600)
    implicitHeight: column.implicitHeight

    // A tap anywhere in the field (its label, its text line, its error line) puts the cursor in it.
    TapHandler { onTapped: { root.field.forceActiveFocus(); root.tappedField() } }

    MyInputState {
        id: state_
        holder: root.holder
        regex: root.regex ? root.regex : new RegExp("")
        countMaxLimit: root.countMaxLimit
        onInputChanged: text => root.changed(text)
    }

    Column {
        id: column
        width: parent.width
        spacing: MyScreen.u(6)

        // The label's line and the error's line keep their room while hidden, so that the field
        // and what follows it stay in place as the text comes and goes.
        Text {
            id: label
            visible: root.labelText !== ""
            opacity: root.field.text !== "" ? 1 : 0
            text: root.labelText
            color: root._crossColor
            font.pixelSize: MyScreen.u(30)
        }
        Row {
            width: parent.width
            spacing: MyScreen.u(10)
            Item {
                width: parent.width - (counter.visible ? counter.width + parent.spacing : 0)
                height: Math.max(single.visible ? single.implicitHeight : multi.implicitHeight, root._font * 1.4)

                TextInput {
                    id: single
                    objectName: "inputField"
                    visible: root.lines <= 1
                    enabled: visible
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    text: root.holder ? root.holder.text : ""
                    color: root._textColor
                    font.pixelSize: root._font
                    font.bold: true
                    clip: true
                    selectByMouse: true
                    selectionColor: "#5966ccff"
                    selectedTextColor: root._textColor
                    echoMode: root.hideText ? TextInput.Password : TextInput.Normal
                    passwordCharacter: "•"
                    horizontalAlignment: TextInput.AlignLeft
                    onTextEdited: state_.flushInput(text)
                    onAccepted: root.submitted(text)
                    onEditingFinished: root.editingComplete()
                    Component.onCompleted: if (visible) select(text.length, 0)
                }
                TextEdit {
                    id: multi
                    objectName: "inputArea"
                    visible: root.lines > 1
                    enabled: visible
                    width: parent.width
                    height: Math.max(implicitHeight, root._font * 1.4 * root.lines)
                    text: root.holder ? root.holder.text : ""
                    color: root._textColor
                    font.pixelSize: root._font
                    font.bold: true
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    selectionColor: "#5966ccff"
                    selectedTextColor: root._textColor
                    onTextChanged: if (activeFocus || text !== (root.holder ? root.holder.text : "")) state_.flushInput(text)
                    onEditingFinished: root.editingComplete()
                    Component.onCompleted: if (visible) select(text.length, 0)
                }
                Text {
                    // The label, or the hint, inside the empty field.
                    visible: root.field.text === "" && !root.field.preeditText
                    anchors.verticalCenter: root.lines <= 1 ? parent.verticalCenter : undefined
                    text: root.labelText !== "" ? root.labelText : root.hintText
                    color: root._crossColor
                    font.pixelSize: root._font
                    elide: Text.ElideRight
                    width: parent.width
                }
            }
            Text {
                id: counter
                objectName: "inputCounter"
                visible: root.countMaxLimit >= 0
                anchors.verticalCenter: parent.verticalCenter
                text: state_.counterText
                color: root._crossColor
                font.pixelSize: MyScreen.u(32)
                horizontalAlignment: Text.AlignHCenter
            }
        }
        Text {
            objectName: "inputError"
            visible: root.errText !== ""
            opacity: root.formatOk ? 0 : 1
            text: root.errText
            color: MyKitTheme.theme.errorColor
            font.pixelSize: MyScreen.u(36)
            wrapMode: Text.Wrap
            width: parent.width
        }
    }
}
