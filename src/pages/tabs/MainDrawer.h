#pragma once

#include "MyCacheConfig_c.h"
#include "MyQmlTask.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

// The drawer's quit dialog ("是否退出应用?"). Its content follows the cache settings as they are
// when it opens:
//   doTipWhenClose       a row "清理缓存" with a switch, on at each showing
//   else autoCleanWhenClose   the text "自动清理缓存"
//   else                 nothing
// Confirming clears the caches the cache settings select (not forced) when the switch is on, or
// always under autoCleanWhenClose, waits for that, closes the dialog and ends the program. A
// failed clearing is logged and the program still ends. Cancelling only closes the dialog.
//
// Seen by QML as the singleton "MainDrawerState" (Tesselo.Tabs).
class MainDrawer : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MainDrawerState)
    QML_SINGLETON

public:
    enum class QuitContent_e { None, CleanSwitch, AutoClean };
    Q_ENUM(QuitContent_e)

    // What confirming reaches outside; the program's by default, tests put theirs in place.
    struct QuitEnv {
        std::function<QCoro::Task<>()> clearCache;   // SrcStore::clearCache(false)
        std::function<void()> closeDialog;           // MyRoute_c::back
        std::function<void()> closeApp;              // GlobalStore::closeApp
    };
    static QuitEnv &quitEnv();
    static QuitEnv defaultQuitEnv();

    static MainDrawer *instance();
    static MainDrawer *create(QQmlEngine *, QJSEngine *);

    static QuitContent_e quitContent(const MyCacheConfig_c &config);
    static QCoro::Task<> confirmQuit(MyCacheConfig_c config, bool cleanSwitch);

    // The content for the source store's cache settings now.
    Q_INVOKABLE int quitContentNow() const;
    // Confirm with the dialog's switch, on the cache settings now.
    Q_INVOKABLE MyQmlTask confirmQuitNow(bool cleanSwitch) const;

private:
    explicit MainDrawer(QObject *parent = nullptr) : QObject(parent) {}
};
