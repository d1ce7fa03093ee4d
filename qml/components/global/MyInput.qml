import QtQuick
import Tesselo.View

// The framed input row that pages place: a full-width box with an outer margin, a 20-unit inner
// gap and the theme's input decoration (for a height of 100 units), holding the field (all free
// width) and an optional trailing button.
//
// Properties: those of MyInputBase (holder required, labelText, hintText, errText, regex,
// countMaxLimit, lines, hideText, autofillHints), margin (design units on every side, default
// 0), trailing (a Component, e.g. a MyBtn; null: none). Read-only: input (the MyInputBase).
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
    property real margin: 0
    property Component trailing: null

    readonly property alias input: base
    signal changed(string text)
    signal tappedField()
    signal editingComplete()
    signal submitted(string text)

    readonly property real _m: MyScreen.u(margin)
    readonly property real _p: MyScreen.u(20)

    width: parent ? parent.width : implicitWidth
    implicitWidth: MyScreen.u(800)
    implicitHeight: row.height + 2 * (_m + _p)

    MyBoxDecoration {
        anchors.fill: parent
        anchors.margins: root._m
        decoration: MyKitTheme.theme.inputDecoration(MyScreen.u(100), MyScreen.factor)
    }
    Row {
        id: row
        x: root._m + root._p
        y: root._m + root._p
        width: root.width - 2 * (root._m + root._p)
        spacing: MyScreen.u(10)
        MyInputBase {
            id: base
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (tail.item ? tail.width + parent.spacing : 0)
            holder: root.holder
            labelText: root.labelText
            hintText: root.hintText
            errText: root.errText
            regex: root.regex
            countMaxLimit: root.countMaxLimit
            lines: root.lines
            hideText: root.hideText
            autofillHints: root.autofillHints
            onChanged: text => root.changed(text)
            onTappedField: root.tappedField()
            onEditingComplete: root.editingComplete()
            onSubmitted: text => root.submitted(text)
        }
        Loader {
            id: tail
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: root.trailing
        }
    }
}
