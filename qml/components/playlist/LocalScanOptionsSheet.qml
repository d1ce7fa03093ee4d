import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the sheet "扫描歌曲" over one opening's LocalScanOptionsCtrl (`options`): the
// options (size limit, incremental scan, the ignored paths' row, quick or full scan), the digest
// mode, the scan folders and the buttons " 取消 " and " 扫描 ". In a window narrower than high it
// is one scrolling column with the buttons below; otherwise the options and buttons scroll on
// the left and the folder list scrolls by itself on the right. Path edits reach the configuration
// at once; the other choices with " 扫描 ". The opener saves the configuration when the sheet
// closes (options.close()).
Item {
    id: scanContent
    objectName: "localScanOptions"

    property var sheet: null
    property var options: null

    function closeSheet() { if (scanContent.sheet) scanContent.sheet.close() }
    function scan() {
        scanContent.options.startScan()
        closeSheet()
    }
    function openIgnoreSheet() {
        MyPopup.showBottomSheet(ignoreSheet, "忽略扫描位置",
                                { depict: "这里指定的位置将不会被扫描", sizeBuilder: h => MyPopup.bottomSheetMaxSize(h) })
    }
    Component {
        id: ignoreSheet
        LocalScanIgnoreSheet { options: scanContent.options }
    }

    MyAdaptiveVHLayout {
        id: layout
        anchors.fill: parent
        narrowBody: narrow
        wideBody: wideLeft
        wideSecondaryBody: folderList
    }

    Component {
        id: narrow
        Item {
            Flickable {
                id: narrowScroll
                width: parent.width
                height: parent.height - buttonsNarrow.height
                contentHeight: narrowColumn.implicitHeight
                boundsBehavior: Flickable.DragAndOvershootBounds
                clip: true
                Column {
                    id: narrowColumn
                    width: parent.width
                    Loader { width: parent.width; sourceComponent: configList }
                    Loader { width: parent.width; sourceComponent: calcConfig }
                    Loader { width: parent.width; sourceComponent: folderList }
                }
            }
            Loader {
                id: buttonsNarrow
                y: narrowScroll.height
                width: parent.width
                sourceComponent: buttons
            }
        }
    }
    Component {
        id: wideLeft
        Flickable {
            contentHeight: wideColumn.implicitHeight
            boundsBehavior: Flickable.DragAndOvershootBounds
            clip: true
            Column {
                id: wideColumn
                width: parent.width
                Loader { width: parent.width; sourceComponent: configList }
                Loader { width: parent.width; sourceComponent: calcConfig }
                Loader { width: parent.width; sourceComponent: buttons }
            }
        }
    }

    // ---- options -----------------------------------------------------------------------------

    Component {
        id: limitSwitch
        MySwitchBool {
            objectName: "limitSizeSwitch"
            value: !!scanContent.options && scanContent.options.limitSizeOn
            change: v => scanContent.options.limitSizeOn = v
        }
    }
    Component {
        id: incrementSwitch
        MySwitchBool {
            objectName: "incrementSwitch"
            value: !!scanContent.options && scanContent.options.incrementScan
            change: v => scanContent.options.incrementScan = v
        }
    }
    Component { id: arrow; MySimpleBtn_pointRight {} }

    Component {
        id: configList
        Column {
            objectName: "scanConfigList"
            MySimpleListController {
                id: configRows
                readonly property string ignoreText: scanContent.options ? scanContent.options.ignoreCountText : ""
                function rows() {
                    return [
                        MySettingListItemData.make({ title: "忽略小于500KB的歌曲", emphasis: true, rightWidget: limitSwitch,
                                                     onTap: () => scanContent.options.limitSizeOn = !scanContent.options.limitSizeOn }),
                        MySettingListItemData.make({ title: "增量扫描", emphasis: true, rightWidget: incrementSwitch,
                                                     infoCross: "• 仅扫描新增加的歌曲文件，大幅加快扫描速度；如果您希望更新已有歌曲的信息，请关闭该功能。",
                                                     onTap: () => scanContent.options.incrementScan = !scanContent.options.incrementScan }),
                        MySettingListItemData.make({ title: ignoreText, emphasis: true, rightWidget: arrow,
                                                     onTap: () => scanContent.openIgnoreSheet() })
                    ]
                }
                Component.onCompleted: update_list(rows())
                onIgnoreTextChanged: update_list(rows())
            }
            MySettingList { width: parent.width; controller: configRows }
            MySwitchText {
                objectName: "findTypeSwitch"
                x: MyScreen.u(50)
                width: parent.width - MyScreen.u(100)
                values: [1, 0]
                texts: ["快速扫描", "完整扫描"]
                value: scanContent.options ? scanContent.options.findType : 0
                change: v => scanContent.options.findType = v
            }
            MyTextCross {
                objectName: "findTypeNote"
                x: MyScreen.u(50)
                width: parent.width - MyScreen.u(100)
                topPadding: MyScreen.u(20)
                bottomPadding: MyScreen.u(30)
                text: scanContent.options && scanContent.options.findType === 1 ? "• 当前系统不支持快速扫描" : "• 扫描比较仔细，但速度慢"
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    Component {
        id: calcConfig
        MySettingTitleContentBlock {
            objectName: "calcConfig"
            title: "摘要计算"
            description: "• 一些重要的优化，但会大幅增加扫描时间\n• 若希望启用该优化推荐选择 [增量计算]"
            Row {
                width: parent ? parent.width : 0
                spacing: MyScreen.u(20)
                MyTag { anchors.verticalCenter: parent.verticalCenter; leadSvg: "link" }
                MySwitchText {
                    objectName: "hashTypeSwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - MyScreen.u(220)
                    values: [0, 1, 2]
                    texts: ["不计算", "增量计算", "全部计算"]
                    value: scanContent.options ? scanContent.options.hashType : 0
                    change: v => scanContent.options.hashType = v
                }
                MySimpleBtn_help {
                    anchors.verticalCenter: parent.verticalCenter
                    title: "摘要计算"
                    markdown: "* 启用该功能后，扫描本地歌曲完成前将计算这些歌曲并得到摘要，这个摘要的功能如下：\n## 提速并节省流量\n* 当播放需要网络加载的歌曲时，根据摘要可判断出本地歌曲中是否已经存在目标歌曲，如果存在则直接引用本地歌曲来播放，而不需要网络加载，这将大幅提高播放速度并节省流量。\n## 多端同步\n* 如果您的多台设备上有相同的本地歌曲文件，但所在路径可能不同，那么只需要在每一台设备上扫描本地歌曲时启用摘要计算，然后将歌曲添加到歌单，即可在其他设备播放。\n## 摘要计算方式\n* 不计算：在扫描本地歌曲后不进行摘要计算\n* 增量计算（推荐）：在扫描本地歌曲后只对没有进行过摘要计算的歌曲进行计算，这是通过文件路径判断的，因此如果您的文件有变动，应当考虑使用 [全部计算]\n* 全部计算：每次在扫描本地歌曲后，对所有的歌曲重新进行摘要计算，这会需要很多时间。\n"
                }
            }
        }
    }

    // ---- the scan folders --------------------------------------------------------------------

    Component {
        id: folderList
        LocalScanPathList {
            objectName: "scanFolderList"
            // As tall as its rows in the narrow body's one scrolling column, scrolling by itself
            // beside the options. A list reads its options once, when it is made, so this is
            // said here: the layout makes the list anew whenever it changes sides.
            shrinkWrap: !layout.wide
            options: scanContent.options
            paths: scanContent.options ? scanContent.options.paths : []
            pick: () => scanContent.options.pickDirectory()
            remove: rows => scanContent.options.removePaths(rows)
            add: path => scanContent.options.addPath(path)
            header: Component {
                Row {
                    spacing: MyScreen.u(50)
                    MyBtnHelp { objectName: "scanHelp"; url: scanContent.options ? scanContent.options.helpUrl : "" }
                    MyBtn {
                        objectName: "scanAddFolder"
                        svgName: "addition"
                        text: "添加目录"
                        tap: () => scanContent.options.pickDirectory()
                    }
                }
            }
            empty: Component {
                Column {
                    objectName: "scanFolderEmpty"
                    topPadding: MyScreen.u(60)
                    spacing: MyScreen.u(20)
                    MyTextCross {
                        width: parent.width
                        text: "无自定义路径则自动全局扫描"
                        horizontalAlignment: Text.AlignHCenter
                    }
                    MyTextCross {
                        width: parent.width
                        visible: !!scanContent.options && scanContent.options.findType === 0
                        text: "默认忽略 [. $ 开头] 目录"
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }
    }

    // ---- the buttons -------------------------------------------------------------------------

    Component {
        id: buttons
        Item {
            height: MyScreen.u(200)
            Row {
                anchors.centerIn: parent
                spacing: MyScreen.u(100)
                MyBtn {
                    objectName: "scanCancel"
                    text: " 取消 "
                    tap: () => scanContent.closeSheet()
                }
                MyBtn {
                    objectName: "scanStart"
                    text: " 扫描 "
                    selected: true
                    tap: () => scanContent.scan()
                }
            }
        }
    }
}
