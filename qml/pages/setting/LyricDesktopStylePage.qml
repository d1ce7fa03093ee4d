import QtQuick
import Tesselo.Components

// "/setting/lyric/desktopStyle": the desktop lyric's style (MyLyricDesktopStyle_c).
LyricStylePageBase {
    objectName: "lyricDesktopStylePage"
    title: "桌面歌词样式"
    kind: 1
    items: [
        { type: "step", title: "歌词句数量", field: "lyricNum", step: 1, reset: 2, prefix: " ", suffix: " 句 " },
        { type: "step", title: "字体大小", field: "fontSize", step: 3, reset: 51 },
        { type: "shadow", title: "字体描边阴影", field: "textShadowStyle" },
        { type: "offset", title: "桌面歌词偏移时间", field: "offsetTime" },
        { type: "colour", title: "字体颜色", field: "fontColor", def: "#ff656d78", recent: ["#ff656d78"] },
        { type: "colour", title: "正在播放的字体颜色", field: "selectFontColor", def: "#ff66ccff", recent: ["#ff66ccff"] },
        { type: "switch", title: "字体加粗", field: "isBlod" },
        { type: "switch", title: "显示翻译", field: "showTranslate" },
        { type: "switch", title: "允许换行", field: "enableMuiltLine", infoCross: "当单句歌词太长时允许自动换行" },
        { type: "switch", title: "显示歌曲名和艺术家", field: "showAppendInfo" },
        { type: "switch", title: "暂停播放时隐藏", field: "hideWhenPause" },
        { type: "align", title: "位置", field: "textAlign" },
        { type: "align", title: "歌曲名称位置", field: "appendInfoTextAlign" },
        { type: "bar", title: "文字和屏幕边缘的距离", field: "paddingSize" },
        { type: "bar", title: "竖屏 - 上下位置", field: "vBarrageDy" },
        { type: "bar", title: "横屏 - 上下位置", field: "hBarrageDy" }
    ]
}
