import QtQuick
import QtQuick.Controls
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// A page of the kit's views at rest, in a stack that can cover it with another page. `busy`
// adds the views that move: a marquee that does not fit, a loading button, a liquid fill and a
// list's loading placeholders.
KitScene {
    id: scene
    width: 1000
    height: 760
    property bool busy: false

    MyObs { id: loading; value: true }
    MyObs { id: flag; value: true }
    MyTextHolder { id: text; text: "文字" }
    MySimpleListController {
        id: rows
        Component.onCompleted: update_list([
            MySettingListItemData.make({ leaderSvgName: "help", title: "帮助", infoCross: "说明", emphasis: true }),
            MySettingListItemData.buildSwitchBoolObx(flag, "开关", "")
        ])
    }
    function cover() { stack.push(coverPage) }
    Component { id: coverPage; Rectangle { color: "#ff223344" } }

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: Rectangle {
            objectName: "kitPage"
            color: MyKitTheme.theme.backgroundColor
            Flow {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 12
                MyBtn { svgName: "help"; text: "帮助"; tap: () => {} }
                MyBtn { text: "选中"; selected: true; tap: () => {} }
                MyBigBtn { width: 300; text: "确定"; tap: () => {} }
                MyInput { width: 300; holder: text; countMaxLimit: 10 }
                MyTextMain { text: "主要文字" }
                MyTextMarquee { width: 200; text: "放得下" }
                MyTag { text: "FLAC" }
                MyTagContent { text: "12" }
                MyMarkdown { width: 300; shrink: true; markdown: "# 标题\n\n正文 [链接](https://x.example)" }
                MyProgressBase { width: 300; tap: (x, y, d) => {}; MyProgressBar { length: 0.4 } }
                MyCircleProgress { width: 60; height: 60; percent: 30 }
                MySwitchBool { value: true; tap: v => {} }
                MySwitchText { width: 300; values: [1, 2]; texts: ["一", "二"]; value: 1; change: v => {} }
                MySettingList { width: 400; controller: rows }
                MyImage { imageWidth: 120; imageHeight: 120; circle: true; showBorder: true
                          src: MyImageKit.sourceText(MyImageKit.Asset, "images/gravatar.png") }
                MyTimePicker { seconds: 65 }

                MyTextMarquee { visible: scene.busy; width: 200; text: "一段放不下的很长很长很长很长很长很长很长的文字" }
                MyBtn { visible: scene.busy; text: "加载"; isLoading: loading; asyncTap: () => null }
                MyTextLiquidFill { visible: scene.busy; width: 300; text: "扫描中"; boxHeight: 100 }
                MyShimmerList { visible: scene.busy; width: 300; height: 120; rows: 1 }
            }
        }
    }
}
