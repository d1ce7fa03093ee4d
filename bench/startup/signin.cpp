// Signs the benchmark's home in as a listener who signed in once would have it: the program's own
// account store, against the account runner at TESSELO_SERVICE_URL, keeps the sign-in protected
// by the desktop's Secret Service. Exits 0 once the stored sign-in is protected, 1 otherwise.
//
//   bench_startup_signin NAME PASSWORD
#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyGlobalUtil_c.h"
#include "MyKeychainKeyStore.h"
#include "MySecretBox.h"
#include "MyUrl_e.h"
#include "UserStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_startup_signin NAME PASSWORD\n");
        return 2;
    }
    MyUrl_e::resetDefaults();   // the runner's address, from TESSELO_SERVICE_URL
    QCoro::waitFor(MyGlobalUtil_c::initDeviceInfo());
    MySecretBox::to()->setKeyStore(std::make_shared<MyKeychainKeyStore>());   // as the program has it
    auto *database = MyStoreRegistry::put(new DataBaseStore());
    QCoro::waitFor(database->initDataBase());
    MyStoreRegistry::put(new GlobalStore());
    UserStore *user = MyStoreRegistry::put(new UserStore());
    QCoro::waitFor(user->initDo());
    const bool signedIn = QCoro::waitFor(user->signIn(QString::fromLocal8Bit(argv[2]),
                                                      {.name = QString::fromLocal8Bit(argv[1]), .doTip = false, .doShowSnakeBar = false}));
    // The protected row is written after the sign-in answers.
    bool sealed = false;
    for (int i = 0; signedIn && !sealed && i < 100; ++i) {
        const std::optional<QString> stored = QCoro::waitFor(GlobalStore::settingValue(UserStore::userPrivateId));
        sealed = stored && MySecretBox::isSealed(*stored);
        if (!sealed) {
            QEventLoop wait;
            QTimer::singleShot(100, &wait, &QEventLoop::quit);
            wait.exec();
        }
    }
    database->onClose();
    if (!signedIn || !sealed) {
        std::fprintf(stderr, "bench_startup_signin: %s\n", !signedIn ? "the sign-in failed" : "the stored sign-in is not protected");
        return 1;
    }
    return 0;
}
