/*
 * Makes the music cloud's C++ controllers known to QML under one module and version, 1.0. Types a
 * view may declare itself are registered as creatable; objects that C++ code hands to the views
 * are registered as uncreatable.
 */
#include "MusicCloudViews.h"

#include "EditMusicCloudSongCtrl.h"
#include "MusicCloudPageCtrl.h"
#include "MusicCloudSelectCtrl.h"
#include "MusicCloudUploadFlow.h"
#include "MusicCloudUploadSheet.h"
#include "PluginsCloud.h"

#include <QQmlEngine>

void myRegisterMusicCloudViewTypes()
{
    // Lets several callers ask for the registration without coordinating: every call after the
    // first returns before touching the QML type system.
    static bool done = false;
    if (done)
        return;
    done = true;
    static const char *uri = "Tesselo.Stores";
    qmlRegisterType<MusicCloudPageCtrl>(uri, 1, 0, "MusicCloudPageCtrl");
    qmlRegisterType<EditMusicCloudSongCtrl>(uri, 1, 0, "EditMusicCloudSongCtrl");
    qmlRegisterType<MusicCloudSearchCtrl>(uri, 1, 0, "MusicCloudSearchCtrl");
    // Uncreatable types stay usable in QML for their properties and enums; declaring one there
    // fails with the given text.
    qmlRegisterUncreatableType<MusicCloudListCtrl>(uri, 1, 0, "MusicCloudListCtrl", QStringLiteral("made by its page or sheet"));
    qmlRegisterUncreatableType<MusicCloudSelectCtrl>(uri, 1, 0, "MusicCloudSelectCtrl", QStringLiteral("made by showSelectMusicCloudSong"));
    qmlRegisterUncreatableType<MusicCloudUploadController_c>(uri, 1, 0, "MusicCloudUploadController",
                                                              QStringLiteral("PluginsStore.cloud.uploadController"));
    qmlRegisterUncreatableType<MusicCloudUploadSheet_c>(uri, 1, 0, "MusicCloudUploadSheetState", QStringLiteral("made by showUploadList"));
    qmlRegisterUncreatableType<PluginsCloud>(uri, 1, 0, "PluginsCloud", QStringLiteral("PluginsStore.cloud"));
}
