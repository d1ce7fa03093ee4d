import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The page "/setting/hideSetting/libmpvConsole" ("libmpv 控制台", from the hidden settings page):
// libmpv's log lines since the page opened, and two inputs to set one libmpv property by name
// ("key") and value ("value"). "  发送  " (or Enter in either input) sets it, "  清空  " empties
// the log. A window narrower than high shows the log above the inputs; a wider one the inputs
// beside the log.
//
// Every opening makes a new page with a new store (LibmpvConsoleStore): it starts with an empty
// log, and closing the page removes its log hook.
MyPageBase {
    id: page
    objectName: "libmpvConsolePage"
    title: "libmpv 控制台"

    LibmpvConsoleStore {
        id: console_
        objectName: "consoleStore"
        onSent: scrollLater.restart()
    }
    Component.onCompleted: console_.open()
    Component.onDestruction: console_.close()

    MyTextHolder {
        id: keyHolder
        text: console_.key
        onTextChanged: if (console_.key !== text) console_.key = text
    }
    MyTextHolder {
        id: valueHolder
        text: console_.value
        onTextChanged: if (console_.value !== text) console_.value = text
    }

    // Half a second after a send the log scrolls to its end in 100 ms.
    property Flickable logView: null
    Timer {
        id: scrollLater
        interval: 500
        onTriggered: {
            const view = page.logView
            if (!view)
                return
            scrolling.target = view
            scrolling.to = Math.max(0, view.contentHeight - view.height)
            scrolling.restart()
        }
    }
    NumberAnimation { id: scrolling; property: "contentY"; duration: 100; easing.type: Easing.Linear }

    MyAdaptiveVHLayout {
        anchors.fill: parent
        bodyRatio: 0.5
        narrowBody: Column {
            LogBlock { width: parent.width; height: Math.max(MyScreen.u(300), parent.height - MyScreen.u(700)) }
            InputArea { width: parent.width; height: MyScreen.u(700) }
        }
        wideBody: Item {
            InputArea { anchors.centerIn: parent; width: parent.width }
        }
        wideSecondaryBody: LogBlock {}
    }

    component LogBlock: MySettingContentBlock {
        id: block
        padding: 30
        margin: 30
        Flickable {
            id: flick
            objectName: "consoleLog"
            width: block.width - 2 * (block._p + block._m)
            height: block.height - 2 * (block._p + block._m)
            clip: true
            contentWidth: width
            contentHeight: logText.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            MyTextCross {
                id: logText
                objectName: "consoleLogText"
                width: flick.width
                text: console_.logText
                wrapMode: Text.WrapAnywhere
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
            }
            Component.onCompleted: page.logView = flick
        }
    }

    component InputArea: Item {
        implicitHeight: column.implicitHeight + MyScreen.u(50)
        Column {
            id: column
            x: MyScreen.u(30)
            width: parent.width - 2 * MyScreen.u(30)
            MyScrollView {
                horizontal: true
                width: parent.width
                height: MyScreen.u(200)
                MyBtn {
                    objectName: "consoleSend"
                    text: "  发送  "
                    tap: () => console_.send()
                }
                Item { width: MyScreen.u(50); height: 1 }
                MyBtn {
                    objectName: "consoleClear"
                    text: "  清空  "
                    tap: () => console_.clear()
                }
            }
            MyInput {
                objectName: "consoleKey"
                holder: keyHolder
                labelText: "key"
                onSubmitted: console_.send()
            }
            Item { width: 1; height: MyScreen.u(30) }
            MyInput {
                objectName: "consoleValue"
                holder: valueHolder
                labelText: "value"
                onSubmitted: console_.send()
            }
        }
    }
}
