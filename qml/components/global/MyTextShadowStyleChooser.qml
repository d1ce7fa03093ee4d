import QtQuick

// The text-shadow style chooser of the lyric style pages: a sideways scrolling row of three
// raised buttons " 无 ", "暗色阴影" and "亮色微光" (the styles None 1, BlackShadow 10,
// LightShimmer 20), 30 units apart, the current one selected; a tap passes the style's code to
// the setter.
//
// Properties: value (the current style's code), setter (function(code)).
MyScrollView {
    id: root
    property int value: 1
    property var setter: null

    horizontal: true
    spacing: MyScreen.u(30)
    padding: MyScreen.u(30)
    height: MyScreen.u(128) + 2 * padding

    Repeater {
        model: [{ code: 1, text: " 无 " }, { code: 10, text: "暗色阴影" }, { code: 20, text: "亮色微光" }]
        delegate: MyBtn {
            required property var modelData
            text: modelData.text
            selected: root.value === modelData.code
            tap: () => { if (root.setter) root.setter(modelData.code) }
        }
    }
}
