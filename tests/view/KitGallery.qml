import QtQuick
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// Every view of the component kit in its states, on the active theme's background, for the
// screenshots of the kit (tst_kitgallery). The pictures come from a fake server (netBase) and a
// WebDAV connection of the test (webdavSrc).
Rectangle {
    id: gallery
    width: 1280
    height: 1620
    color: MyKitTheme.theme.backgroundColor

    property string netBase: testNetBase
    property string webdavSrc: testWebdavSrc

    // Half a pixel per design unit.
    Binding { target: MyScreen; property: "windowWidth"; value: 540 }
    Binding { target: MyScreen; property: "windowHeight"; value: 960 }

    component Cell: Column {
        property string label
        spacing: 6
        Text { text: parent.label; color: MyKitTheme.theme.textTitleColor; font.pixelSize: 13 }
    }

    MyObs { id: loadingObs; value: true }
    MyObs { id: boolObs; value: true }
    MyTextHolder { id: badInput; text: "abc" }
    MyTextHolder { id: countInput; text: "一二三四五六七八九十十一十二" }
    MyTextHolder { id: passwd; text: "secret" }
    MySimpleListController {
        id: settingRows
        Component.onCompleted: update_list([
            MySettingListItemData.make({ leaderSvgName: "help", title: "使用帮助", infoCross: "打开帮助文章", emphasis: true,
                                         rightWidget: arrow }),
            MySettingListItemData.buildSwitchBoolObx(boolObs, "自动播放", "启动后继续播放上次的歌曲"),
            MySettingListItemData.make({ leaderSvgImg: "reset", title: "一行很长很长很长很长很长很长很长很长很长很长很长很长的标题" }),
            MySettingListItemData.make({ leaderSvgName: "picture_d", title: "选中", rightWidget: check })
        ])
    }
    Component { id: arrow; MySimpleBtn_pointRight {} }
    Component { id: check; MySimpleBtn_right {} }

    Grid {
        x: 20
        y: 20
        columns: 3
        columnSpacing: 30
        rowSpacing: 24
        width: parent.width - 40

        Cell {
            label: "MyBtn: raised, selected, flat, disabled, loading, text only"
            Flow {
                width: 380
                spacing: 12
                MyBtn { svgName: "help"; text: "帮助"; tap: () => {} }
                MyBtn { svgName: "right"; text: "选中"; selected: true; tap: () => {} }
                MyBtn { svgName: "eye_l"; text: "平"; shadow: false; tap: () => {} }
                MyBtn { svgName: "cancel"; text: "禁用" }
                MyBtn { svgName: "help"; isLoading: loadingObs; asyncTap: () => null }
                MyBtn { text: "加载中"; isLoading: loadingObs; asyncTap: () => null }
                MyBtn { text: "文字"; tap: () => {} }
                MyBtn { svgName: "addtion"; circle: true; tap: () => {} }
            }
        }
        Cell {
            label: "MyBigBtn, marks, reflush, help, MyCtrlBtns"
            Column {
                width: 380
                spacing: 8
                Item { width: 380; height: big.height; MyBigBtn { id: big; text: "确定"; tap: () => {} } }
                Row {
                    spacing: 12
                    MySimpleBtn_pointRight {}
                    MySimpleBtn_right {}
                    MySimpleBtn_error {}
                    MySimpleBtn_reflush { tap: () => {} }
                    MyBtnHelp { url: "https://tesselo.example/help" }
                }
                MyCtrlBtns { width: 380; value: 1.5; labelFn: v => v.toFixed(1) + " s"; setter: v => {} }
            }
        }
        Cell {
            label: "MyInput: error, counter; MyInputPasswd"
            Column {
                width: 380
                spacing: 8
                MyInput { width: 380; holder: badInput; labelText: "数字"; regex: /\d+/; errText: "请输入数字" }
                MyInput { width: 380; holder: countInput; hintText: "备注"; countMaxLimit: 10 }
                MyInputPasswd { width: 380; holder: passwd; labelText: "密码" }
            }
        }
        Cell {
            label: "Texts, inner line, tab titles, marquee, liquid fill"
            Column {
                width: 380
                spacing: 6
                MyTextMain { text: "主要文字 Main" }
                MyTextCross { text: "次要文字 Secondary" }
                MyTextInnerLine { width: 380; text: "标题 Title"; svgImg: "reset" }
                Row { spacing: 20; MyTextLine { text: "歌曲"; selected: true; svgName: "picture_d" } MyTextLine { text: "歌手" } }
                MyTextMarquee { width: 300; text: "一段很长很长的滚动文字，放不下时会从右向左移动 A long marquee text" }
                MyTextLiquidFill { width: 380; text: "正在扫描本地歌曲..."; boxHeight: 120; fontSize: 60 }
            }
        }
        Cell {
            label: "Tags, markdown, text shadow chooser"
            Column {
                width: 380
                spacing: 6
                Row { spacing: 4; MyTag { text: "FLAC" } MyTag { text: "24bit"; leadSvg: "right" } MyTag { leadSvg: "help" } MyTagContent { text: "128" } }
                MyMarkdown {
                    width: 380
                    shrink: true
                    padding: 10
                    markdown: "## 更新日志\n\n- 新的**组件**\n- 链接 [帮助](https://tesselo.example)\n\n> 引用的文字\n\n`inline code`"
                }
                MyTextShadowStyleChooser { width: 380; value: 10 }
            }
        }
        Cell {
            label: "Progress bar, ring, equaliser band, time picker"
            Column {
                width: 380
                spacing: 10
                MyProgressBase { width: 380; tap: (x, y, d) => {}; MyProgressBar { length: 0.6 } }
                Row {
                    spacing: 20
                    MyCircleProgress {
                        width: 90; height: 90; percent: 50; color: "#ff66ccff"
                        MyImage { anchors.centerIn: parent; imageWidth: 120; imageHeight: 120; circle: true; src: MyImageKit.sourceText(MyImageKit.Asset, "images/gravatar.png") }
                    }
                    MyCircleProgress { width: 90; height: 90; percent: 80; color: "#ffffab77" }
                }
                MyVerticalSlider { width: 380; label: "1000"; gain: 5; setter: g => {} }
                MyTimePicker { seconds: 3725 }
            }
        }
        Cell {
            label: "Switches"
            Column {
                width: 380
                spacing: 10
                Row { spacing: 20; MySwitchBool { value: true; tap: v => {} } MySwitchBool { value: false; tap: v => {} } MySwitchBool { value: true; isLoading: true } }
                MySwitchText { width: 380; values: [1, 2, 3]; texts: ["列表", "网格", "大图"]; value: 2; change: v => {} }
            }
        }
        Cell {
            label: "Settings list in its block; plain block"
            Column {
                width: 380
                MySettingTitleContentBlock {
                    width: 380
                    title: "播放设置"
                    description: "这些设置会立即生效"
                    margin: ({ left: 0, top: 0, right: 0, bottom: 10 })
                    padding: 20
                    MySettingList { width: parent.width; controller: settingRows; padding: ({ left: 0, top: 0, right: 0, bottom: 0 }) }
                }
                MySettingContentBlock { width: 380; margin: 0; padding: 20; MyTextCross { text: "一个没有标题的块" } }
            }
        }
        Cell {
            label: "Images: network, WebDAV, fallback, circle+border, shadow, change bar, failed"
            Flow {
                width: 380
                spacing: 12
                MyImage { imageWidth: 160; imageHeight: 160; borderRadius: 30; src: MyImageKit.sourceText(MyImageKit.UrlLink, gallery.netBase + "/cover.png") }
                MyImage { imageWidth: 160; imageHeight: 160; borderRadius: 30; src: gallery.webdavSrc }
                MyImage { imageWidth: 160; imageHeight: 160; src: "" }
                MyImage { imageWidth: 160; imageHeight: 160; circle: true; showBorder: true; src: MyImageKit.sourceText(MyImageKit.UrlLink, gallery.netBase + "/cover.png") }
                MyImage { imageWidth: 160; imageHeight: 160; borderRadius: 40; showShadow: true; src: MyImageKit.sourceText(MyImageKit.UrlLink, gallery.netBase + "/cover.png") }
                MyImage { imageWidth: 200; imageHeight: 160; borderRadius: 30; enableImagePicker: true; imagePicked: t => {}; src: MyImageKit.sourceText(MyImageKit.UrlLink, gallery.netBase + "/cover.png") }
                MyImage { imageWidth: 160; imageHeight: 160; borderRadius: 30; src: MyImageKit.sourceText(MyImageKit.UrlLink, gallery.netBase + "/missing.png") }
            }
        }
        Cell {
            label: "MySvg, MySvgImage, MyScrollView"
            MyScrollView {
                width: 380
                height: 90
                horizontal: true
                spacing: 16
                MySvg { name: "help"; size: 100 }
                MySvg { name: "eye_d"; size: 100; color: "#ff66ccff" }
                MySvgImage { name: "reset"; size: 100 }
                MySvgImage { name: "reset"; size: 100; dimmed: true }
                MySvg { name: "circleDashed"; size: 100 }
            }
        }
    }
}
