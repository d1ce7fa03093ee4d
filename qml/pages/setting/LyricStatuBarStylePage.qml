import QtQuick
import Tesselo.Components

// "/setting/lyric/statuBarStyle": the status-bar lyric's style (MyLyricStatuBarStyle_c).
LyricStylePageBase {
    objectName: "lyricStatuBarStylePage"
    title: "状态栏歌词样式"
    kind: 2
    items: [
        { type: "step", title: "字体大小", field: "fontSize", step: 1, reset: 36 },
        { type: "shadow", title: "字体描边阴影", field: "textShadowStyle" },
        { type: "offset", title: "状态栏歌词-偏移时间", field: "offsetTime" },
        { type: "colour", title: "字体颜色", field: "fontColor", def: "#ff66ccff", recent: ["#ff66ccff"] },
        { type: "switch", title: "字体加粗", field: "isBlod" },
        { type: "switch", title: "显示翻译", field: "showTranslate" },
        { type: "switch", title: "暂停播放时隐藏", field: "hideWhenPause" },
        { type: "bar", title: "上下位置", field: "barrageDyPx" },
        { type: "bar", title: "竖屏 - 左右位置", field: "vBarrageDx" },
        { type: "bar", title: "横屏 - 左右位置", field: "hBarrageDx" },
        { type: "bar", title: "宽度", field: "widthPercent" }
    ]
}
