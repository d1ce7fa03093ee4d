import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// "/webdav/addwebdav" ("添加Webdav"): a new connection (private at first); goes back with true
// once the service took it and the list was reloaded.
WebdavForm {
    objectName: "addWebdavPage"
    title: "添加Webdav"
    isEdit: false
}
