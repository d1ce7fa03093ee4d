import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// "/DownloadSrc" ("下载管理"): the run's download queue (SrcStore.downloadController, made on first
// use). The control bar offers " 开始 " and "取消并清空" while paused and " 暂停 " while downloading,
// and nothing while the queue is empty; below it the queue's songs, the one being worked on
// marked with its progress bar. A tap on a saved song plays it; the list's menu opens the music
// folder ("下载位置").
MyPageBase {
    id: page
    objectName: "downloadSrcPage"
    title: "下载管理"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    readonly property var queue: SrcStore.downloadController
    readonly property var rows: queue ? queue.model : null

    // The kind tag of a song's first audio source (MySrcType_e by number).
    function srcTag(type) {
        switch (type) {
        case 0: return "Bili"
        case 1: case 3: case 5: return MyViewStr.text("tag_link")
        case 2: return "WD"
        case 4: return "云盘"
        case 6: case 7: case 8: case 9: return MyViewStr.text("tag_local")
        }
        return ""
    }
    function showRows() { if (page.rows) store.updateList(page.rows.rows()) }

    MyListStore {
        id: store
        Component.onCompleted: page.showRows()
    }
    Connections {
        target: page.rows
        function onRowsInserted() { page.showRows() }
        function onModelReset() { page.showRows() }
        function onDataChanged() { page.showRows() }
    }
    Connections {
        target: page.queue
        function onItemStarted(index) { store.scrollTo(index, true) }
        function onIndexChanged() { store.update() }
    }

    // The bar: nothing for an empty queue; paused: "取消并清空", " 开始 "; downloading: " 暂停 ".
    Flickable {
        id: bar
        objectName: "downloadBar"
        width: parent.width
        height: visible ? MyScreen.u(180) : 0
        visible: !!page.queue && page.queue.count > 0
        contentWidth: Math.max(width, buttons.width)
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        Row {
            id: buttons
            height: parent.height
            readonly property int shown: (clearBtn.visible ? 1 : 0) + (startBtn.visible ? 1 : 0) + (pauseBtn.visible ? 1 : 0)
            readonly property real gap: Math.max(MyScreen.u(50), (bar.width - childrenWidth) / (shown + 1))
            readonly property real childrenWidth: (clearBtn.visible ? clearBtn.width : 0) + (startBtn.visible ? startBtn.width : 0)
                                                  + (pauseBtn.visible ? pauseBtn.width : 0)
            leftPadding: gap
            rightPadding: gap
            spacing: gap
            MyBtn {
                id: clearBtn
                objectName: "downloadClear"
                visible: !!page.queue && !page.queue.downloading
                anchors.verticalCenter: parent.verticalCenter
                text: "取消并清空"
                tap: () => page.queue.clearUploadList()
            }
            MyBtn {
                id: startBtn
                objectName: "downloadStart"
                visible: !!page.queue && !page.queue.downloading
                anchors.verticalCenter: parent.verticalCenter
                text: " 开始 "
                tap: () => page.queue.start()
            }
            MyBtn {
                id: pauseBtn
                objectName: "downloadPause"
                visible: !!page.queue && page.queue.downloading
                anchors.verticalCenter: parent.verticalCenter
                text: " 暂停 "
                tap: () => page.queue.pause()
            }
        }
    }

    MyListWidget {
        id: list
        objectName: "downloadList"
        y: bar.height
        width: parent.width
        height: parent.height - bar.height
        store: store
        enableCheck: false
        enableDrop: false
        onEditOpen: ({ state: MyListCtrlBtnState.Hide })
        onEditSave: ({ state: MyListCtrlBtnState.Hide })
        onEditCancel: ({ state: MyListCtrlBtnState.Hide })
        selected: (item, index) => !!page.queue && index === page.queue.index
        onPositionTap: () => { if (page.queue && page.queue.index >= 0) store.scrollTo(page.queue.index, true) }
        onItemTap: (item, index) => page.queue.tapItem(index)
        onMenuTap: (rows, editing) => editing ? rows : [{
            id: "downloadFolder", title: "下载位置", subtitle: page.queue ? page.queue.musicFolder : "",
            svgImg: "folder", emphasis: true, pointRight: true,
            onTap: () => { MyRoute.back(); page.queue.openMusicFolder() }
        }].concat(rows)
        empty: Component { Item {} }

        itemLeading: Component {
            Item {
                property var item
                width: MyScreen.u(160)
                height: width
                MySongIcon {
                    anchors.fill: parent
                    visible: !!parent.item && parent.item.cover !== ""
                    song: visible ? parent.item.song : null
                    borderRadius: 40
                    clearMemoryCacheWhenDispose: !!page.queue && page.queue.count > 30
                }
                MySvgImage {
                    anchors.centerIn: parent
                    visible: !parent.item || parent.item.cover === ""
                    name: "songIcon"
                    size: 160
                }
            }
        }
        itemInfo: Component {
            Column {
                id: info
                property var item
                property bool selected
                x: MyScreen.u(30)
                spacing: MyScreen.u(10)
                MyTextMain {
                    objectName: "downloadName"
                    width: info.width - MyScreen.u(30)
                    text: info.item ? info.item.name : ""
                    color: info.selected ? ThemeStore.mytheme.primaryColor : ThemeStore.mytheme.textMainColor
                    fontWeight: Font.Normal
                    horizontalAlignment: Text.AlignLeft
                    maxLines: 1
                    elide: Text.ElideRight
                }
                Row {
                    width: info.width - MyScreen.u(30)
                    height: Math.max(tag.height, MyScreen.u(50))
                    spacing: MyScreen.u(10)
                    MyTag {
                        id: tag
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text !== ""
                        text: info.item ? page.srcTag(info.item.audioSrcType) : ""
                        leadSvg: info.item && info.item.audioSrcHasMd5 ? "link" : ""
                    }
                    MyProgressBase {
                        objectName: "downloadProgress"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !!info.item && info.item.isCurrent
                        width: parent.width - (tag.visible ? tag.width + parent.spacing : 0) - MyScreen.u(60)
                        MyProgressBar { length: page.queue ? page.queue.progress : 0 }
                    }
                    MyTextCross {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !!info.item && !info.item.isCurrent && info.item.artist !== ""
                        width: parent.width - (tag.visible ? tag.width + parent.spacing : 0)
                        text: info.item ? info.item.artist : ""
                        horizontalAlignment: Text.AlignLeft
                        maxLines: 1
                        elide: Text.ElideRight
                    }
                }
            }
        }
        itemActions: Component {
            Item {
                property var item
                width: MyScreen.u(100)
                height: width
                MySvg {
                    objectName: "downloadState"
                    anchors.centerIn: parent
                    size: 70
                    name: parent.item ? parent.item.stateIcon : ""
                    color: parent.item ? parent.item.stateColor : "#ff66ccff"
                }
            }
        }
    }
}
