import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The page "/global/textInput": a dialog-like page over the previous one with a title block
// (title, tip and a third line), a large text input that takes the focus, and the buttons
// "  取消  " and "  确定  ". Its record (MyPageArgs.textInputOf: the route's TextInputPageArg, or
// one with every default) does the work: confirm, cancel, the layout rule by height.
Item {
    id: page
    objectName: "textInputPage"
    property int routeEntryId: 0
    property var routeArguments
    property var pageArg: null
    readonly property var theme: ThemeStore.mytheme

    onRouteEntryIdChanged: {
        pageArg = MyPageArgs.textInputOf(routeArguments)
        pageArg.attachPage(routeEntryId)
        textHolder.text = pageArg.text
    }

    // The text the input edits, kept in step with the record's.
    MyTextHolder {
        id: textHolder
        onTextChanged: if (page.pageArg) page.pageArg.text = text
    }
    Connections {
        target: page.pageArg
        function onTextChanged() { if (textHolder.text !== page.pageArg.text) textHolder.text = page.pageArg.text }
    }

    Rectangle {
        anchors.fill: parent
        color: page.theme.dialogBarrierColor
    }

    // 200 ms after it is built the input asks for the keyboard focus, its text selected.
    Timer { interval: 200; running: true; onTriggered: page.focusInput() }
    function focusInput() {
        const body = adaptive.bodyItem
        if (!body || !body.input)
            return
        const field = body.input.input.field
        field.forceActiveFocus()
        // The starting text, selected from its end back to its start: typing replaces it.
        field.select(field.length, 0)
    }

    component TitleBlock: Column {
        MyTextMain {
            width: parent.width; height: MyScreen.u(80)
            text: page.pageArg ? page.pageArg.title : ""
            maxLines: 1; elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
        }
        MyTextCross {
            objectName: "textInputTip"
            // A tip may take several lines ("\n" or wrapped); every line shows.
            width: parent.width; height: Math.max(MyScreen.u(80), implicitHeight)
            text: page.pageArg ? page.pageArg.tip : ""
            fontSize: 42; wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
        }
        MyTextCross {
            width: parent.width; height: MyScreen.u(80)
            text: page.pageArg ? page.pageArg.third : ""
            fontSize: 42; maxLines: 1; elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
        }
    }

    // A plain input of five lines, or for a hidden text (a password) one line with its eye.
    component InputArea: Item {
        readonly property var input: page.pageArg && page.pageArg.obscure ? secret.input : field
        MyInput {
            id: field
            objectName: "textInputField"
            visible: !(page.pageArg && page.pageArg.obscure)
            anchors.fill: parent
            anchors.leftMargin: MyScreen.u(30)
            anchors.rightMargin: MyScreen.u(30)
            anchors.topMargin: MyScreen.u(50)
            anchors.bottomMargin: MyScreen.u(50)
            holder: textHolder
            lines: 5
        }
        Loader {
            id: secret
            readonly property var input: item ? item.input : field
            active: !!page.pageArg && page.pageArg.obscure
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: MyScreen.u(30)
            anchors.rightMargin: MyScreen.u(30)
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: MyInputPasswd {
                objectName: "textInputSecret"
                holder: textHolder
                labelText: page.pageArg ? page.pageArg.title : ""
            }
        }
        TapHandler { onTapped: parent.input.input.field.forceActiveFocus() }
    }

    component ButtonRow: Row {
        height: MyScreen.u(180)
        spacing: (width - cancel.width - confirm.width) / 3
        leftPadding: spacing
        MyBtn {
            id: cancel
            objectName: "textInputCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: "  取消  "
            tap: () => page.pageArg.cancel()
        }
        MyBtn {
            id: confirm
            objectName: "textInputConfirm"
            anchors.verticalCenter: parent.verticalCenter
            text: "  确定  "
            selected: true
            asyncTap: () => new Promise((done, fail) => page.pageArg.confirm(textHolder.text).then(done, fail))
        }
    }

    MyAdaptiveVHLayout {
        id: adaptive
        anchors.fill: parent
        narrowBody: Component {
            Item {
                id: narrow
                property alias input: area.input
                readonly property var rule: MyPageArgs.textInputLayout(false, height / MyScreen.factor)
                Rectangle {
                    id: card
                    objectName: "textInputCard"
                    x: MyScreen.u(50); y: MyScreen.u(50)
                    width: parent.width - 2 * MyScreen.u(50)
                    height: (narrow.rule.halfCard ? parent.height / 2 : parent.height) - 2 * MyScreen.u(50)
                    radius: MyScreen.u(50)
                    color: page.theme.backgroundColor
                    Column {
                        anchors.fill: parent
                        TitleBlock { id: titleBlock; objectName: "textInputTitle"; width: parent.width; visible: narrow.rule.showTitle }
                        InputArea {
                            id: area
                            width: parent.width
                            height: card.height - (titleBlock.visible ? titleBlock.height : 0) - MyScreen.u(180)
                        }
                        ButtonRow { width: parent.width }
                    }
                }
                // The empty lower half of a tall window: a tap there leaves without a result.
                MouseArea {
                    objectName: "textInputLowerHalf"
                    visible: narrow.rule.halfCard
                    x: 0; y: parent.height / 2; width: parent.width; height: parent.height / 2
                    onClicked: page.pageArg.cancel()
                }
            }
        }
        wideBody: Component {
            Rectangle {
                id: wide
                property alias input: area.input
                readonly property var rule: MyPageArgs.textInputLayout(true, height / MyScreen.factor)
                color: page.theme.backgroundColor
                Column {
                    width: parent.width / 2
                    height: parent.height
                    Item { width: 1; height: MyScreen.u(30) }
                    TitleBlock { id: titleBlock; objectName: "textInputTitle"; width: parent.width; visible: wide.rule.showTitle }
                    Item { width: 1; height: parent.height - MyScreen.u(240) - (titleBlock.visible ? titleBlock.height : 0) }
                    ButtonRow { width: parent.width }
                    Item { width: 1; height: MyScreen.u(30) }
                }
                InputArea {
                    id: area
                    x: parent.width / 2
                    width: parent.width / 2
                    height: parent.height
                }
            }
        }
    }
}
