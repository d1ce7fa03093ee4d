import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.MusicWarp

// The "更多" sheet of the full-screen video: "显示更多操作" (the frame-step block), the Anime4K
// switch, and the help sheets "快捷操作手势" and "键盘快捷键". Every row has the emphasised title.
QtObject {
    id: more

    property MyObs showMore: MyObs {
        value: FullScreenVideoState.isShowMoreBtn
        onValueChanged: FullScreenVideoState.isShowMoreBtn = value === true
    }
    property Component arrow: Component { MySimpleBtn_pointRight {} }

    function help(title, rows) {
        return MyPopup.showSelect(title, {
            data: rows.map(r => MySettingListItemData.make({ title: r[0], infoCross: r[1], emphasis: true }))
        })
    }
    function show() {
        return MyPopup.showSelect("更多", { data: [
            MySettingListItemData.buildSwitchBoolObx(more.showMore, "显示更多操作", ""),
            MySettingListItemData.buildSwitchBoolGetBuilder(AudioStore, s => s.enableMVAnime4K, "[Anime4K] 实时画质提升",
                                                            s => s.setEnableMVAnime4K(!s.enableMVAnime4K),
                                                            { infoCross: "显著提升视频画质" }),
            MySettingListItemData.make({ title: "快捷操作手势", emphasis: true, rightWidget: more.arrow,
                                         onTap: () => more.help("快捷操作手势", [["单击", "播放/暂停"], ["长按", "倍速播放"]]) }),
            MySettingListItemData.make({ title: "键盘快捷键", emphasis: true, rightWidget: more.arrow,
                                         onTap: () => more.help("键盘快捷键", [
                                             ["空格", "播放/暂停"], ["ESC", "退出全屏播放"], ["F11", "进入/退出沉浸模式"],
                                             ["方向键左 <", "播放进度后退"], ["方向键右 >", "播放进度前进"],
                                             ["方向键上 ^", "上一曲"], ["方向键下 v", "下一曲"],
                                             ["Ctrl + A", "启用/关闭 Anime4K 画质提升"], ["加号按键 +", "逐帧播放"],
                                             ["减号按键 -", "逐帧回退播放"]]) })
        ] })
    }
}
