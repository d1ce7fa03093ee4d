import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// "/webdav/folders" ("webdav文件列表"): the folder browser of the connection given as the
// argument (any other argument: a connection that does not exist, which gets no client). It
// starts at the share's root ("根目录"); the bar's upload button uploads local songs into the
// folder shown and lists it again after every run of the upload queue.
MyPageBase {
    id: page
    objectName: "webdavFoldersPage"
    title: "webdav文件列表"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    MyDirListStore {
        id: folderStore
        Component.onCompleted: useUserLayout()
    }

    Loader {
        id: body
        anchors.fill: parent
        active: page.routeEntryId > 0
        sourceComponent: WebdavFolderList {
            id: folders
            objectName: "webdavFolders"
            store: folderStore
            webdav: page.routeArguments
            root: folders.folderCtrl.newRoot()
            uploadTap: () => new Promise((done, fail) => WebdavBottomSheet.uploadWebdavSong(
                folders.folderCtrl.webdav, folders.folderCtrl.currentPath || "/",
                () => folders.folderCtrl.reloadFolder()).then(done, fail))
            Component.onCompleted: folders.folderCtrl.pageStart()
        }
    }
}
