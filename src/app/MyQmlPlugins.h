#pragma once

// Include once per executable: pulls the program's static QML modules in.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TesseloPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ViewPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_SettingPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_TabsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_MusicWarpPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_UserPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_PluginsPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_ServerPlugin)
Q_IMPORT_QML_PLUGIN(Tesselo_PlaylistPlugin)
