import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Playlist

// The add and edit song pages: the cover, "歌曲名称", "艺术家", the "音源" block (kind labels, the
// value area of the current source's kind, the part row of a Bili source), the "音源管理" row and
// the button ("  添加  " or "  修改  "), which goes back with the finished song. Narrow: one
// column; wide: cover and inputs on the first side, the rest on the second. The rules are
// SongFormCtrl's.
//
// Properties: isEdit (the edit page: its song is the route's argument).
MyPageBaseVH {
    id: page
    property bool isEdit: false
    title: isEdit ? "修改歌曲信息" : "添加歌曲"
    showBackgroundImg: true
    readonly property alias form: form
    readonly property real v: Math.min(ThemeStore.viewWidth, ThemeStore.viewHeight) / 2

    SongFormCtrl { id: form }

    onRouteEntryIdChanged: {
        if (page.isEdit)
            form.startEdit(page.routeArguments)
        else
            form.startAdd()
    }

    function submit() {
        const song = form.save()
        if (song !== undefined && song !== null)
            page.close(song)
    }
    function openSources() {
        MyPopup.showBottomSheet(sourcesSheet, "音源管理",
                                { depict: "可对一首歌指定多个音源，在播放失败时会从上往下依次尝试播放",
                                  sizeBuilder: MyPopup.bottomSheetMaxSize })
    }

    MouseArea {
        anchors.fill: parent
        z: -1
        onPressed: mouse => { page.forceActiveFocus(); mouse.accepted = false }
    }

    component Cover: MyImage {
        objectName: "songFormCover"
        width: page.v
        height: page.v
        imageWidth: page.v / MyScreen.factor
        imageHeight: page.v / MyScreen.factor
        borderRadius: page.v / 7 / MyScreen.factor
        showShadow: true
        src: form.coverSrc
        enableImagePicker: true
        imagePicked: text => form.setCover(text)
        errorComponent: Component { MySvgImage { name: "songIcon"; size: page.v / MyScreen.factor } }
    }

    component Inputs: Column {
        spacing: MyScreen.u(10)
        MyInput {
            objectName: "songNameInput"
            width: parent.width
            holder: form.nameHolder
            labelText: MyViewStr.text("labelText_song_name")
            errText: "限制1 ~ 1000个字符"
            regex: /^[\w\W]{1,1000}$/
        }
        MyInput {
            objectName: "songArtistInput"
            width: parent.width
            holder: form.artistHolder
            labelText: MyViewStr.text("labelText_song_artist")
            errText: "限制0 ~ 1000个字符"
            regex: /^[\w\W]{0,1000}$/
        }
    }

    component Sources: Column {
        spacing: MyScreen.u(10)
        MySettingTitleContentBlock {
            objectName: "songSrcBlock"
            width: parent.width
            title: "音源"
            description: form.srcTip
            Column {
                width: parent ? parent.width : 0
                spacing: MyScreen.u(20)
                Flickable {
                    width: parent.width
                    height: MyScreen.u(100)
                    contentWidth: labels.width
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    Row {
                        id: labels
                        spacing: MyScreen.u(40)
                        Repeater {
                            model: form.kindLabels
                            MyTextLine {
                                objectName: "songSrcKind_" + modelData.kind
                                text: modelData.label
                                selected: modelData.marked
                                tap: () => form.setSrcKind(modelData.kind)
                            }
                        }
                    }
                }
                Loader {
                    width: parent.width
                    sourceComponent: form.srcKind === 0 ? biliValue
                                   : form.srcKind === 1 ? linkValue
                                   : form.srcKind === 2 ? webdavValue
                                   : form.srcKind === 4 ? cloudValue
                                   : form.srcKind === 6 ? localValue : customValue
                }
                Loader {
                    width: parent.width
                    active: form.srcKind === 0
                    sourceComponent: partRow
                }
            }
        }
        // A content button in line with the blocks above it (their 50-unit side margins), with
        // the arrow of a row that leads further.
        MyGestureDetector {
          objectName: "songSrcManage"
          x: MyScreen.u(50)
          width: parent.width - 2 * MyScreen.u(50)
          onTapped: page.openSources()
          MyContentButton {
            width: parent.width
            padding: 40
            Row {
                spacing: MyScreen.u(20)
                MyTextMain { text: "音源管理"; maxLines: 1; anchors.verticalCenter: parent.verticalCenter }
                MySvg { objectName: "songSrcArrow"; name: "pointRight"; size: 50; anchors.verticalCenter: parent.verticalCenter }
                MyTextCross {
                    objectName: "songSrcCount"
                    text: (form.srcIndex + 1) + " / " + form.srcCount
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
          }
        }
        MyBigBtn {
            objectName: "songFormSave"
            width: parent.width
            text: "  " + MyViewStr.text(page.isEdit ? "btn_edit" : "btn_add") + "  "
            tap: () => page.submit()
        }
    }

    Component { id: sourcesSheet; SongSourcesSheet { form: page.form } }
    Component {
        id: biliValue
        MyInput {
            objectName: "songSrcBili"
            holder: form.srcHolder
            labelText: "AV号、BV号、AU号"
            regex: /((BV|bv|Bv|bV)[\da-zA-Z]{10})|((AV|av|Av|aV)\d+)|((AU|au|Au|aU)\d+)/
            onSubmitted: form.lookup()
            trailing: Component {
                MyBtn { objectName: "songSrcLookup"; svgName: "download"; text: "导入"; asyncTap: () => form.lookup() }
            }
        }
    }
    Component {
        id: linkValue
        MyInput { objectName: "songSrcLink"; holder: form.srcHolder; labelText: MyViewStr.text("labelText_song_url") }
    }
    Component {
        id: customValue
        MyInput { objectName: "songSrcCustom"; holder: form.srcHolder }
    }
    component PickedValue: Row {
        property var pick: null
        property bool showName: true
        spacing: MyScreen.u(20)
        Column {
            width: parent.width - pickBtn.width - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            MyTextMain { width: parent.width; text: form.valueLine; maxLines: 2; elide: Text.ElideMiddle }
            MyTextCross { width: parent.width; visible: showName; text: form.valueFileName; maxLines: 1; elide: Text.ElideMiddle }
        }
        MyBtn { id: pickBtn; objectName: "songSrcPick"; text: " 选择 "; asyncTap: () => pick() }
    }
    Component { id: webdavValue; PickedValue { pick: () => form.pickWebdav() } }
    Component { id: cloudValue; PickedValue { showName: false; pick: () => form.pickCloud() } }
    Component { id: localValue; PickedValue { pick: () => form.pickLocal() } }
    Component {
        id: partRow
        Column {
            spacing: MyScreen.u(10)
            MyInput {
                objectName: "songSrcPart"
                width: parent.width
                holder: form.pindexHolder
                labelText: "第几个视频"
                regex: /^[1-9]\d*$/
                trailing: Component {
                    MyBtn { objectName: "songSrcChoosePart"; text: " 选择 "; asyncTap: () => form.choosePart() }
                }
            }
            MyTextCross { width: parent.width; text: "如果这是视频合集，您可以选择具体哪一集"; maxLines: 2 }
        }
    }

    narrowBody: Component {
        MyScrollView {
            id: narrowView
            objectName: "songFormScroll"
            Item { width: narrowView.width; height: MyScreen.u(40) }
            Item { width: narrowView.width; height: page.v; Cover { anchors.horizontalCenter: parent.horizontalCenter } }
            Inputs { width: narrowView.width }
            Sources { width: narrowView.width }
        }
    }
    wideBody: Component {
        MyScrollView {
            id: leftView
            Item { width: leftView.width; height: MyScreen.u(40) }
            Item { width: leftView.width; height: page.v; Cover { anchors.horizontalCenter: parent.horizontalCenter } }
            Inputs { width: leftView.width }
        }
    }
    wideSecondaryBody: Component {
        MyScrollView {
            id: rightView
            Sources { width: rightView.width }
        }
    }
}
