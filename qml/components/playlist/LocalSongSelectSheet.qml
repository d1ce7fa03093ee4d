import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the local-song picker "选择本地歌曲" (SongBottomSheet::showSelectLocalSong): the
// header — the search input, and with several songs the row "已选（n）" (a tap opens the chosen
// songs) and the select-all button, the switches "导入选择的歌曲信息到新歌曲" and "按音源去重" when
// offered — the local library's songs (a tap chooses; chosen songs are drawn marked) and the
// buttons " 取消 " and " 确定 ". Header, list and buttons in a column below a view ratio of 1; from
// 1 up the list beside the header over the buttons. A tap outside the input removes its focus.
//
// The music cloud's picker is this sheet over its own list (MusicCloudSelectSheet): the header,
// the buttons and the chosen songs' sheet work on any SongSelection.
//
// Properties: select (the SongSelectCtrl), sheet (set by the sheet frame), listView (the list
// of songs to choose from; the local songs by default), listFirst (wide: the list on the left).
Item {
    id: content
    objectName: "localSongSelectSheet"

    property var sheet: null
    property var select: null
    property Item inputItem: null
    property Component listView: localSongs
    property bool listFirst: true

    MyTextHolder { id: keyword }

    function unfocus() {
        if (inputItem)
            inputItem.input.field.focus = false
    }
    function search() {
        unfocus()
        select.search(keyword.text)
    }
    function openSelected() {
        MyPopup.showBottomSheet(selectedSheet, "已选择的歌曲", { sizeBuilder: h => MyPopup.bottomSheetMaxSize(h) })
    }

    TapHandler { onTapped: content.unfocus() }

    component SwitchRow: Item {
        property string title
        property bool value
        property var change
        width: parent ? parent.width : 0
        height: MyScreen.u(140)
        MouseArea {
            anchors.fill: parent
            onClicked: parent.change(!parent.value)
        }
        MyTextMain {
            anchors.verticalCenter: parent.verticalCenter
            x: MyScreen.u(40)
            width: parent.width - MyScreen.u(280)
            text: parent.title
            horizontalAlignment: Text.AlignLeft
            maxLines: 1
            elide: Text.ElideRight
        }
        MySwitchBool {
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: MyScreen.u(40)
            value: parent.value
            change: v => parent.change(v)
        }
    }

    component Header: Column {
        Item {
            width: parent.width
            height: MyScreen.u(160)
            MyInput {
                id: input
                objectName: "selectSearchInput"
                anchors.verticalCenter: parent.verticalCenter
                x: MyScreen.u(30)
                width: parent.width - MyScreen.u(60)
                holder: keyword
                labelText: "请输入搜索内容"
                onSubmitted: content.search()
                trailing: Component {
                    MyBtn {
                        objectName: "selectSearchButton"
                        svgImg: "search"
                        shadow: false
                        size: 100
                        tap: () => content.search()
                    }
                }
            }
            Component.onCompleted: content.inputItem = input
        }
        Item {
            objectName: "selectedRow"
            visible: !!content.select && content.select.multiple
            width: parent.width
            height: visible ? MyScreen.u(140) : 0
            MouseArea {
                anchors.fill: parent
                onClicked: content.openSelected()
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: MyScreen.u(40)
                spacing: MyScreen.u(10)
                MyTextMain {
                    objectName: "selectedCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "已选（" + (content.select ? content.select.selectedCount : 0) + "）"
                    maxLines: 1
                }
                MySimpleBtn_pointRight { anchors.verticalCenter: parent.verticalCenter }
            }
            MyBtn {
                objectName: "selectAll"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: MyScreen.u(40)
                size: 100
                selected: !!content.select && content.select.allSelected
                text: content.select && content.select.allSelected ? "取消全选" : " 全选 "
                tap: () => content.select.tapSelectAll()
            }
        }
        SwitchRow {
            objectName: "loadInfoRow"
            visible: !!content.select && content.select.enableCheckLoadInfo
            height: visible ? MyScreen.u(140) : 0
            title: "导入选择的歌曲信息到新歌曲"
            value: !!content.select && content.select.loadInfo
            change: v => content.select.loadInfo = v
        }
        SwitchRow {
            objectName: "dedupRow"
            visible: !!content.select && content.select.enableCheckDoDedup
            height: visible ? MyScreen.u(140) : 0
            title: "按音源去重"
            value: !!content.select && content.select.dedup
            change: v => content.select.dedup = v
        }
    }

    component Buttons: Row {
        height: MyScreen.u(180)
        spacing: MyScreen.u(80)
        MyBtn {
            objectName: "selectCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: " 取消 "
            tap: () => { content.select.cancel(); if (content.sheet) content.sheet.close() }
        }
        MyBtn {
            objectName: "selectConfirm"
            anchors.verticalCenter: parent.verticalCenter
            text: " 确定 "
            selected: true
            tap: () => { if (content.select.confirm() && content.sheet) content.sheet.close() }
        }
    }

    Component {
        id: localSongs
        PlaylistLocalSongs {
            objectName: "selectSongs"
            enableCheck: false
            songs: content.select ? content.select.songs : null
            picker: content.select
        }
    }
    Component {
        id: panel
        Column {
            Header { width: parent.width }
            Item {
                width: parent.width
                height: MyScreen.u(180)
                Buttons { anchors.centerIn: parent }
            }
        }
    }

    MyAdaptiveVHLayout {
        anchors.fill: parent
        animations: false
        narrowBody: Component {
            Column {
                Header { id: top; width: parent.width }
                Loader {
                    width: parent.width
                    height: parent.height - top.height - buttons.height
                    sourceComponent: content.listView
                }
                Item {
                    id: buttons
                    width: parent.width
                    height: MyScreen.u(180)
                    Buttons { anchors.centerIn: parent }
                }
            }
        }
        wideBody: content.listFirst ? content.listView : panel
        wideSecondaryBody: content.listFirst ? panel : content.listView
    }

    // The chosen songs: a song list in edit mode over a copy of the selection; "subtract" on a row
    // (or the removal of the ticked rows, "取消选择") unchooses.
    Component {
        id: selectedSheet
        Item {
            property var sheet: null
            PlaylistSongs {
                objectName: "selectedSongs"
                anchors.fill: parent
                ctrl: content.select.makeSelectedList()
                itemActions: Component {
                    Item {
                        property var item
                        property int index
                        width: minus.width
                        height: minus.height
                        MyBtn {
                            id: minus
                            objectName: "selectedSubtract"
                            shadow: false
                            size: 100
                            svgName: "subtract"
                            tap: () => content.select.subtractSelectedRow(parent.index)
                        }
                    }
                }
            }
        }
    }
}
