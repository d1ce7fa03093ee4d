/*
 * Makes the WebDAV controllers known to QML under one module, Tesselo.Stores 1.0. Some types can
 * be created by views, some can only be named there, and one is a shared singleton.
 */
#include "WebdavViews.h"

#include "WebdavBottomSheet.h"
#include "WebdavFolderListCtrl.h"
#include "WebdavPagesCtrl.h"

#include <QQmlEngine>

void myRegisterWebdavViewTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static const char *uri = "Tesselo.Stores";
    qmlRegisterType<WebdavListCtrl>(uri, 1, 0, "WebdavListCtrl");
    qmlRegisterType<WebdavFormCtrl>(uri, 1, 0, "WebdavFormCtrl");
    qmlRegisterType<WebdavFolderListCtrl>(uri, 1, 0, "WebdavFolderListCtrl");
    qmlRegisterType<WebdavSelection>(uri, 1, 0, "WebdavSelection");
    // QML may use the type's name, but creating one there fails with the given message.
    qmlRegisterUncreatableType<WebdavUploadSheetCtrl>(uri, 1, 0, "WebdavUploadSheetCtrl",
                                                      QStringLiteral("made by WebdavBottomSheet.uploadWebdavSong"));
    qmlRegisterUncreatableType<WebdavUploadController_c>(uri, 1, 0, "WebdavUploadController",
                                                         QStringLiteral("made by its upload sheet"));
    qmlRegisterSingletonType<WebdavBottomSheet>(uri, 1, 0, "WebdavBottomSheet", [](QQmlEngine *, QJSEngine *) {
        WebdavBottomSheet *sheet = WebdavBottomSheet::instance();
        // The engine would otherwise own the object a singleton provider returns and delete it on
        // its own shutdown, though instance() belongs to the C++ side.
        QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
        return sheet;
    });
}
