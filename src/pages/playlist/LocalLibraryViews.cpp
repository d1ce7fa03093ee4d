/*
 * Makes the local library's view types known to QML and creates the one shared page object behind
 * their singleton. Installing creates that object on the first call, starts restoring it and then
 * registers the types; registering may also happen earlier on its own. Both functions can be
 * called repeatedly, because each keeps a mark of what is already done.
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

namespace {

SongsPageShared *g_shared = nullptr;

} // namespace

void myRegisterLocalLibraryViewTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static const char *uri = "Tesselo.Stores";
    qmlRegisterType<LocalSongsViewCtrl>(uri, 1, 0, "LocalSongsViewCtrl");
    qmlRegisterType<LocalSongsPageState>(uri, 1, 0, "LocalSongsPageState");
    qmlRegisterType<PlaylistLocalSongsStore>(uri, 1, 0, "PlaylistLocalSongsStore");
    qmlRegisterType<PlaylistLocalSongsCtrl>(uri, 1, 0, "PlaylistLocalSongsCtrl");
    qmlRegisterType<MySongDirListCtrl>(uri, 1, 0, "MySongDirListCtrl");
    qmlRegisterUncreatableType<LocalScanOptionsCtrl>(uri, 1, 0, "LocalScanOptionsCtrl",
                                                     QStringLiteral("made by LocalSongsViewCtrl.makeScanOptions()"));
    qmlRegisterUncreatableType<PlaylistLocalLibrary>(uri, 1, 0, "PlaylistLocalLibrary",
                                                     QStringLiteral("the play queue's localLibrary"));
    // The callback reads g_shared when QML first asks for the singleton, not at registration,
    // which is why the types may be registered before the object exists.
    qmlRegisterSingletonType<SongsPageShared>(uri, 1, 0, "SongsPageShared",
                                              [](QQmlEngine *, QJSEngine *) { return g_shared; });
}

SongsPageShared *myInstallLocalLibraryViews()
{
    if (!g_shared) {
        g_shared = new SongsPageShared(qApp);
        // A singleton object handed to the engine would otherwise belong to it and be deleted with
        // it, although qApp is already its parent.
        QQmlEngine::setObjectOwnership(g_shared, QQmlEngine::CppOwnership);
        // The restore is started only with the creation, so a repeated install does not overwrite
        // the current state.
        if (MyStoreRegistry::has<GlobalStore>())
            myDetach(g_shared->restore(), QStringLiteral("SongsPage.restore"));
    }
    myRegisterLocalLibraryViewTypes();
    return g_shared;
}
