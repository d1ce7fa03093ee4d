import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// The content of the add-music sheet "添加歌曲" (its title is the frame's; SongsPage::showAddMusic):
// a settings list of the
// ways to add songs, each with its picture or icon, its second line and a right-pointing arrow. A
// tap closes the sheet with the row's id (the page runs the row's import).
//
// Properties: rows ([{id, title, subtitle, icon, picture}]), sheet (set by the sheet frame).
Item {
    id: content
    objectName: "addMusicSheet"
    property var sheet: null
    property var rows: []

    implicitHeight: block.height

    MySimpleListController { id: rowsCtrl }
    Component { id: pointRight; MySimpleBtn_pointRight {} }
    Component.onCompleted: rowsCtrl.update_list(content.rows.map(r => MySettingListItemData.make({
        leaderSvgImg: r.picture ? r.icon : "",
        leaderSvgName: r.picture ? "" : r.icon,
        title: r.title,
        infoCross: r.subtitle,
        emphasis: true,
        rightWidget: pointRight,
        onTap: () => { if (content.sheet) content.sheet.close(r.id) }
    })))

    Flickable {
        anchors.fill: parent
        contentHeight: block.height
        boundsBehavior: Flickable.DragAndOvershootBounds
        interactive: contentHeight > height
        clip: true
        MySettingList {
            id: block
            objectName: "addMusicRows"
            width: parent.width
            controller: rowsCtrl
        }
    }
}
