import QtQuick
import Tesselo.App
import Tesselo.Components

// A flat help button (svg "help"): its tap opens a titled sheet with `title` and, as its content,
// the markdown text `markdown` in a scrolling markdown view.
Item {
    id: root
    property string title
    property string markdown
    implicitWidth: btn.width
    implicitHeight: btn.height

    Component {
        id: helpContent
        MyMarkdown {
            markdown: root.markdown
            shrink: false
        }
    }

    MyBtn {
        id: btn
        objectName: "helpButton"
        anchors.centerIn: parent
        svgName: "help"
        shadow: false
        tap: () => MyPopup.showBottomSheet(helpContent, root.title, {})
    }
}
