import QtQuick
import Tesselo.App
import Tesselo.View
import Tesselo.Components
import Tesselo.Setting

// "/setting/theme/editCustom": one side's custom colours as JSON text (EditCustomThemeCtrl keeps
// the text and saves it through the theme store, which applies it at once). Narrow: the editor
// above the button row; wide: the editor beside the buttons.
MyPageBaseVH {
    id: page
    objectName: "editCustomTheme"
    title: "自定义主题配置"
    depict: ctrl.isLight ? "白昼" : "夜间"
    showBackgroundImg: true
    resizeToAvoidBottomInset: true

    EditCustomThemeCtrl { id: ctrl }
    onRouteEntryIdChanged: ctrl.open(routeArguments)
    Component.onCompleted: if (routeEntryId === 0) ctrl.open(routeArguments)

    // The editor's text; a new text from the controller (a save) builds the editor anew.
    MyTextHolder { id: textHolder; text: ctrl.themeStr }
    property int editorGeneration: 0
    Connections { target: ctrl; function onThemeStrChanged() { textHolder.text = ctrl.themeStr; page.editorGeneration++ } }

    function save(text) {
        const error = ctrl.save(text)
        if (error !== "") {
            page.saveError = error
            MyPopup.showBottomSheet(saveFailed, "保存失败", {})
        }
    }
    property string saveError

    Component {
        id: saveFailed
        Item {
            implicitHeight: message.implicitHeight + MyScreen.u(100)
            MyTextCross {
                id: message
                anchors.centerIn: parent
                width: parent.width - MyScreen.u(100)
                text: page.saveError
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
    Component {
        id: fieldHelp
        MyMarkdown {
            markdown: ["btnContentColor: 普通按钮内容颜色", "btnSimpleContentColor: 简单按钮内容颜色",
                       "btnSelectContentColor: 选择状态的按钮内容颜色", "btnDisableContentColor: 禁用状态的按钮内容颜色",
                       "tagBackgroundColor: 标签背景颜色", "switchBoolSelectItemColor: 开关打开时的背景色",
                       "switchBoolBackgroundColor: 开关背景色", "switchTextSelectItemColor: 类型选择的选中项背景色",
                       "switchTextBackgroundColor: 类型选择的背景色", "textMainColor: 文字主色调",
                       "textCrossColor: 文字备选色调", "progressColor: 进度条颜色",
                       "progressAudioCurrentColor: 音乐播放进度条颜色"].map(l => "- " + l).join("\n")
        }
    }
    Component {
        id: usageHelp
        MyMarkdown {
            markdown: ["## JSON 格式",
                       "* 自定义主题配置使用的是JSON格式，如果您不了解请看以下简单示例：",
                       "* { } 中包含的是成对存在的，格式为  \"名称\" : \"配置内容\" ",
                       "* 注意需要使用英文双引号将名称和值包裹起来，而不能是中文符号或者单引号。",
                       "* 如果配置内容是 null，代表不修改该配置，即让它使用默认配置",
                       "* 如果配置内容是非字符串，即数字、布尔值（true/false），则不需要双引号，比如： \"名称\": 123456, \"名称2\": true",
                       "## 类型示例",
                       "* [颜色类型] 如果要修改的目标是颜色，我们需要给它一个颜色值，比如  \"按钮颜色\": \"#66ccff\"",
                       "  * 其中 66ccff 是颜色值，为蓝色，前面的 # 可以不加，Tesselo会尽力理解您的想法而补齐",
                       "  * 实际上完整是这样的： #AARRGGBB",
                       "  * AA 即透明度，0 为完全透明，这时后面的RGB是什么都看不见",
                       "  * RR 代表红色程度 red",
                       "  * GG 代表绿色程度 greed",
                       "  * BB 代表蓝色程度 blue",
                       "  * 每一部分都是2个十六进制值，不同于十进制每个位是0-9，十六进制每个位是0-f，即从10开始，使用英文字母代替：",
                       "  * a 代表 10，b 代表 11 ...... f 代表 15",
                       "  * 所以颜色值本质就是一个数值，只是用十六进制表示",
                       "  * 0f 等于 f，就像十进制的 07 等于 7 一样，这只是为了补够2位"].map(l => l + "\n").join("")
        }
    }

    Component {
        id: editor
        Item {
            id: box
            // One editor per text the controller hands over: a save builds it anew.
            Repeater {
                model: [page.editorGeneration]
                MyInput {
                    objectName: "themeEditor"
                    x: MyScreen.u(30)
                    y: MyScreen.u(30)
                    width: box.width - MyScreen.u(60)
                    height: box.height - MyScreen.u(60)
                    holder: textHolder
                    lines: 100000
                }
            }
        }
    }
    Component {
        id: buttons
        Flickable {
            implicitHeight: MyScreen.u(200)
            contentWidth: row.width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.DragAndOvershootBounds
            clip: true
            Row {
                id: row
                height: parent.height
                padding: MyScreen.u(30)
                spacing: MyScreen.u(30)
                x: Math.max(0, (parent.width - width) / 2)
                MyBtn { anchors.verticalCenter: parent.verticalCenter; text: "字段含义帮助"
                        tap: () => MyPopup.showBottomSheet(fieldHelp, "字段含义帮助", {}) }
                MyBtn { objectName: "saveTheme"; anchors.verticalCenter: parent.verticalCenter; text: "保存并生效"; selected: true
                        tap: () => page.save(textHolder.text) }
                MyBtn { anchors.verticalCenter: parent.verticalCenter; text: "使用帮助"
                        tap: () => MyPopup.showBottomSheet(usageHelp, "使用帮助", {}) }
                MyBtn { objectName: "restoreTheme"; anchors.verticalCenter: parent.verticalCenter; text: "恢复默认"
                        tap: () => MyPopup.showGetAlert("是否恢复默认", { contentStr: "这将丢弃当前的所有自定义主题配置",
                                                                        onConfirm: dialog => { dialog.close(true); ctrl.restoreDefault() } }) }
            }
        }
    }

    narrowBody: Column {
        Loader { width: parent.width; height: parent.height - MyScreen.u(200); sourceComponent: editor }
        Loader { width: parent.width; height: MyScreen.u(200); sourceComponent: buttons }
    }
    wideBody: Loader { sourceComponent: editor }
    wideSecondaryBody: Item {
        Loader { width: parent.width; height: MyScreen.u(200); anchors.centerIn: parent; sourceComponent: buttons }
    }
}
