import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components

// "/webdav" ("webdav连接"): the user's WebDAV connections. Narrow: the list alone; wide: the kit's
// cloud picture on the first side, the list on the second. A row opens its folders.
MyPageBaseVH {
    id: page
    objectName: "webdavPage"
    title: "webdav连接"
    narrowBody: Component { WebdavList { objectName: "webdavPageList" } }
    wideBody: Component { MyPageSvgImg { svgName: "cloud" } }
    wideSecondaryBody: Component { WebdavList { objectName: "webdavPageList" } }
}
