#pragma once

// The account as the program makes it, for the tests of the user store and the account pages:
// a real database in the test's temporary documents folder, the service client pointed at the
// fake account service on 127.0.0.1, the protected rows under a key store of the test's own,
// and every toast, snack bar and log entry recorded.
#include "DataBaseStore.h"
#include "FakeKeyStore.h"
#include "FakeUserService.h"
#include "GlobalStore.h"
#include "MyDataBase_c.h"
#include "MyLogger.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "MySecretBox.h"
#include "MyUrl_e.h"
#include "MyViewStr.h"
#include "SingletionDBManager.h"
#include "TestWait.h"
#include "UserStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <QTest>

using namespace std::chrono_literals;

struct UserTestRun {
    FakeService svc;
    FakeUserService users{&svc};
    std::shared_ptr<FakeKeyStore> keys = std::make_shared<FakeKeyStore>();
    UserStore *user = nullptr;
    QStringList toasts;
    QStringList snackBars;   // their titles
    QStringList logLines;    // "logger prefix parts…" of every entry
    int logListener = -1;

    void open()
    {
        MyViewStr_c::instance()->setLocale(MyViewLocale_c::fromName(QStringLiteral("zh_CN")));
        auto *database = MyStoreRegistry::put(new DataBaseStore());
        waitOrThrow(database->initDataBase());
        pointAtService();
        MyNet_c::serviceOptions = {3000ms, 3000ms, 3000ms, 3};
        MyNet_c::to()->setToastHook([](const QString &text) { MyPopup::showSWinToast(text); });
        QObject::connect(MyPopup::instance(), &MyPopup::changed, MyPopup::instance(), [this] {
            if (MyPopup::instance()->kind() == MyPopup::Kind::Toast || MyPopup::instance()->kind() == MyPopup::Kind::Success)
                toasts << MyPopup::instance()->text();
        });
        QObject::connect(MyPopup::instance()->snackBars(), &MySnackBarQueue::currentChanged, MyPopup::instance(), [this] {
            if (MySnackBar_c *bar = MyPopup::instance()->snackBars()->current()) {
                snackBars << bar->title();
                QTimer::singleShot(0, bar, &MySnackBar_c::close);
            }
        });
        logListener = MyLogger::addListener([this](MyLogLevel, const QString &logger, const QString &message, qint64, qint64) {
            logLines << logger + u' ' + message;
        });
        MySecretBox::to()->setKeyStore(keys);
        MyStoreRegistry::put(new GlobalStore());
        user = MyStoreRegistry::put(new UserStore());   // hands the client its sign-in refresh
        waitOrThrow(user->initDo());
    }

    // The service client's address: this run's fake service.
    void pointAtService()
    {
        MyUrl_e::myUrl_prefix = svc.base() + u'/';
        MyUrl_e::myUrl_referer = svc.base() + u'/';
        MyUrl_e::myUrl_origin = svc.base();
        MyUrl_e::myUrl_host = QStringLiteral("127.0.0.1:%1").arg(svc.port());
    }

    void close()
    {
        MyLogger::removeListener(logListener);
        GlobalStore::database_s()->onClose();
    }

    // Back to a signed-out store with no rows, a fresh key store and an empty record of events.
    void reset()
    {
        users.onToken = {};
        if (user->isLogin())
            user->signOut_todo();
        QTest::qWait(50);   // the sign-out's row writes
        waitOrThrow(GlobalStore::database_s()->singletion->removes(QList<qint64>{UserStore::userPrivateId, UserStore::userInfoId,
                                                                                   UserStore::autoSignInCookieId}));
        user->setUser(-1, QString());
        MyNet_c::to()->signOut_todo();
        keys->stored.reset();
        keys->readFailure = keys->writeFailure = MySecretKeyStore::Status::Ok;
        keys->delay = 0ms;
        MySecretBox::to()->setKeyStore(keys);
        users.setMode(FakeUserService::Mode::Normal);
        users.refuseRenewedTokens = false;
        svc.release();
        pointAtService();
        svc.clearRequests();
        toasts.clear();
        snackBars.clear();
        logLines.clear();
    }

    static std::optional<QString> row(qint64 id) { return waitOrThrow(GlobalStore::settingValue(id)); }
    static void setRow(qint64 id, const QString &value) { waitOrThrow(GlobalStore::setSettingValue(id, value)); }
    // A row's text as the user store reads it (opened when protected); none when it cannot be.
    static std::optional<QString> openedRow(qint64 id)
    {
        const std::optional<QString> raw = row(id);
        if (!raw)
            return std::nullopt;
        const MySecretOpen_c opened = waitOrThrow(MySecretBox::to()->openValue(*raw, UserStore::rowPurpose(id)));
        return opened.readable() ? std::optional<QString>(opened.text) : std::nullopt;
    }

    // The bytes of the database files (the main file and its write-ahead log).
    static QByteArray databaseBytes()
    {
        QByteArray all;
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/database/sqlite/");
        for (const QString &name : QDir(folder).entryList(QDir::Files)) {
            QFile f(folder + name);
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }

    QString logText() const { return logLines.join(u'\n'); }
};
