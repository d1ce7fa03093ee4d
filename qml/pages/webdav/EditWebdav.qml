import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// "/webdav/editwebdav" ("修改Webdav"): the connection given as the argument (without one, empty
// fields and "公开"); goes back with true once the service took the change.
WebdavForm {
    objectName: "editWebdavPage"
    title: "修改Webdav"
    isEdit: true
}
