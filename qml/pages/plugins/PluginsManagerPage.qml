import QtQuick
import Tesselo.App
import Tesselo.Stores
import Tesselo.View
import Tesselo.Components
import Tesselo.Plugins

// "/plugins/manager" ("插件管理"): the plugins the maker's service offers, completed by the
// built-in ones, to install, update and remove (PluginsManagerCtrl, PluginList). The list loads
// once per opening.
MyPageBase {
    id: page
    objectName: "pluginsManagerPage"
    title: "插件管理"
    showBackgroundImg: true
    resizeToAvoidBottomInset: false

    PluginsManagerCtrl { id: ctrl }

    PluginList {
        anchors.fill: parent
        ctrl: ctrl
    }
}
