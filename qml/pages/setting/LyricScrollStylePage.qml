import QtQuick
import Tesselo.App
import Tesselo.Components

// "/setting/lyric/scrollStyle": the scrolling lyric's style (MyLyricScrollStyle_c). A colour that
// is none shows "默认"; its reset button asks first.
LyricStylePageBase {
    objectName: "lyricScrollStylePage"
    title: "滚动歌词样式"
    kind: 0
    splitWide: true
    items: [
        { type: "size", title: "字体大小", field: "fontSize" },
        { type: "size", title: "正在播放的字体大小", field: "selectFontSize" },
        { type: "size", title: "行距", field: "itemLinePadding" },
        { type: "align", title: "位置", field: "textAlign" },
        { type: "colour", title: "字体颜色", field: "fontColor", def: MyKitTheme.theme.textCrossColor, defaultText: "默认" },
        { type: "colour", title: "正在播放的字体颜色", field: "selectFontColor", def: MyKitTheme.theme.textMainColor, defaultText: "默认" },
        { type: "switch", title: "字体加粗", field: "isBlod" },
        { type: "switch", title: "正在播放的字体加粗", field: "isBlodSelect" }
    ]
}
