import QtQuick
import Tesselo.View

// The help button of settings pages: raised, the "help" icon and the label "使用帮助"; a tap
// opens `url` (the help article on the maker's site) in the system's browser.
//
// Properties: url.
MyBtn {
    id: root
    property string url
    svgName: "help"
    text: "使用帮助"
    tap: () => MyKit.openLink(root.url)
}
