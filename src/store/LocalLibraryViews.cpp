/*
 * Makes the local-library stores, page state and controllers known to QML as Tesselo.Stores 1.0,
 * and returns the SongsPageShared object that QML and the C++ caller share.
 */
#include "LocalLibraryViews.h"

#include "GlobalStore.h"
#include "LocalScanOptionsCtrl.h"
#include "LocalSongsPageState.h"
#include "LocalSongsViewCtrl.h"
#include "MySongDirListCtrl.h"
#include "MyTask.h"
#include "PlaylistLocalLibrary.h"
#include "PlaylistLocalSongsCtrl.h"
#include "PlaylistLocalSongsStore.h"
#include "SongsPageShared.h"

#include <QCoreApplication>
#include <QQmlEngine>

SongsPageShared *myInstallLocalLibraryViews()
{
    static const char *uri = "Tesselo.Stores";
    qmlRegisterType<LocalSongsViewCtrl>(uri, 1, 0, "LocalSongsViewCtrl");
    qmlRegisterType<LocalSongsPageState>(uri, 1, 0, "LocalSongsPageState");
    qmlRegisterType<PlaylistLocalSongsStore>(uri, 1, 0, "PlaylistLocalSongsStore");
    qmlRegisterType<PlaylistLocalSongsCtrl>(uri, 1, 0, "PlaylistLocalSongsCtrl");
    qmlRegisterType<MySongDirListCtrl>(uri, 1, 0, "MySongDirListCtrl");
    // QML may name this type and use objects handed to it, but creating one there fails with the
    // text given here.
    qmlRegisterUncreatableType<LocalScanOptionsCtrl>(uri, 1, 0, "LocalScanOptionsCtrl",
                                                     QStringLiteral("made by LocalSongsViewCtrl.makeScanOptions()"));
    qmlRegisterUncreatableType<PlaylistLocalLibrary>(uri, 1, 0, "PlaylistLocalLibrary",
                                                     QStringLiteral("the play queue's localLibrary"));
    static SongsPageShared *shared = nullptr;
    // A later call reuses the object, so restore() starts at most once, and not at all if
    // GlobalStore was not registered by the first call.
    if (!shared) {
        shared = new SongsPageShared(qApp);
        if (MyStoreRegistry::has<GlobalStore>())
            myDetach(shared->restore(), QStringLiteral("SongsPage.restore"));
    }
    // Explicit C++ ownership keeps the QML engine from deleting an object that qApp owns.
    QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
    qmlRegisterSingletonInstance(uri, 1, 0, "SongsPageShared", shared);
    return shared;
}
