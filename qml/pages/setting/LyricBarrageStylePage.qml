import QtQuick
import Tesselo.Components

// "/setting/lyric/barrageStyle": the lyric barrage's style (MyLyricBarrageStyle_c).
LyricStylePageBase {
    objectName: "lyricBarrageStylePage"
    title: "歌词弹幕样式"
    kind: 3
    items: [
        { type: "note", title: "在当前页面将会显示歌词弹幕的范围提示" },
        { type: "size", title: "字体大小", field: "fontSize" },
        { type: "shadow", title: "字体描边阴影", field: "textShadowStyle" },
        { type: "offset", title: "歌词弹幕 - 偏移时间", field: "offsetTime" },
        { type: "colour", title: "字体颜色", field: "fontColor", def: "#ff656d78", recent: ["#ff656d78"] },
        { type: "colour", title: "正在播放的字体颜色", field: "selectFontColor", def: "#ff66ccff", recent: ["#ff66ccff"] },
        { type: "switch", title: "字体加粗", field: "isBlod" },
        { type: "switch", title: "显示翻译", field: "showTranslate" },
        { type: "bar", title: "竖屏 - 上下位置", field: "vBarrageDy" },
        { type: "bar", title: "竖屏 - 范围高度", field: "vBarrageHight" },
        { type: "bar", title: "横屏 - 上下位置", field: "hBarrageDy" },
        { type: "bar", title: "横屏 - 范围高度", field: "hBarrageHight" }
    ]
}
