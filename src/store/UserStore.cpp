#include "UserStore.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyLogger.h"
#include "MyServicePending.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "PlaylistStore.h"
#include "UserEntity.h"
#include "WebdavStore.h"

#include <QPointer>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("UserStore"));
    return logger;
}

} // namespace

QCoro::Task<> UserStore::initDo()
{
    baseInitDo(false);
    QPointer<UserStore> self(this);
    const std::optional<QString> stored = co_await GlobalStore::settingValue(userPrivateId);
    if (!self)
        co_return;
    if (stored && !stored->isEmpty()) {
        const UserPrivateEntity_c record = UserPrivateEntity_c::fromJsonStr(*stored);
        if (record.jwt) {
            m_uid = record.uid;
            m_name = record.name;
            mylog().info(MyLogItem(QStringLiteral("initDo"), QStringList{QStringLiteral("signed in from the stored record"),
                                                                         QString::number(m_uid)}));
            co_await signIn_todo(*record.jwt, true);
            if (!self)
                co_return;
        }
    }
    baseInitDo(true);
    update();
}

void UserStore::onInit()
{
    QPointer<UserStore> self(this);
    MyNet_c::to()->setSignInHooks(
        [self]() -> QCoro::Task<bool> {
            if (!self)
                return []() -> QCoro::Task<bool> { co_return false; }();
            return self->flushSignIn();
        },
        [self] {
            if (self)
                self->signedOutByService();
        });
}

QCoro::Task<bool> UserStore::flushSignIn()
{
    QPointer<UserStore> self(this);
    const std::optional<QString> cookie = co_await GlobalStore::settingValue(autoSignInCookieId);
    if (!self)
        co_return false;
    if (!cookie || cookie->isEmpty()) {
        // Signing in again by password needs the remembered user, which comes with the account pages.
        mylog().info(MyLogItem(QStringLiteral("flushSignIn"), QStringList{QStringLiteral("no auto sign-in cookie")}));
        co_return false;
    }
    mylog().info(MyLogItem(QStringLiteral("flushSignIn"), QStringList{QStringLiteral("auto sign-in")}));
    MyNetPostOpt opt{.doErrTip = false, .doFlushJwt = false, .header = {{QStringLiteral("Cookie"), *cookie}}};
    const MyNetResp resp = co_await MyNet_c::to()->myPost(QStringLiteral("/api/user/login/auto_signin"), std::move(opt));
    if (!self)
        co_return false;
    const MyResponse_c env = MyResponse_c::fromResp(resp);
    if (env.isSuccess({.checkDataNotEmpty = true}) && env.data.is_object()) {
        const auto token = env.data.find("JwtUser");
        if (token != env.data.end() && token->is_string() && !token->get_ref<const std::string &>().empty()) {
            const auto uid = env.data.find("uid");
            const auto name = env.data.find("name");
            if (uid != env.data.end() && uid->is_number_integer())
                m_uid = uid->get<qint64>();
            if (name != env.data.end() && name->is_string())
                m_name = fromStd(name->get<std::string>());
            signInDone(fromStd(token->get<std::string>()));
            mylog().info(MyLogItem(QStringLiteral("flushSignIn"), QStringList{QStringLiteral("signed in again")}));
            co_return true;
        }
    }
    mylog().info(MyLogItem(QStringLiteral("flushSignIn"), QStringList{QStringLiteral("auto sign-in refused"), QString::number(env.code)}));
    co_return false;
}

QCoro::Task<> UserStore::signIn_todo(QString token, bool isInitApp)
{
    // Everything up to the first wait happens at once: a sign-in that returns finds the user
    // signed in and the token in the client.
    setLogin(true);
    MyNet_c::to()->setJwtUser(token);
    QPointer<UserStore> self(this);
    if (MyStoreRegistry::has<PlaylistStore>())
        co_await GlobalStore::playlist_s()->signIn_todo(isInitApp);
    if (self && MyStoreRegistry::has<WebdavStore>())
        co_await GlobalStore::webdav_s()->signIn_todo(isInitApp);
}

void UserStore::signInDone(const QString &token)
{
    myDetach(signIn_todo(token), QStringLiteral("signIn_todo"), mylog());
}

void UserStore::signOut_todo()
{
    MyNet_c::to()->signOut_todo();
    if (MyStoreRegistry::has<PlaylistStore>())
        GlobalStore::playlist_s()->signOut_todo();
    if (MyStoreRegistry::has<WebdavStore>())
        GlobalStore::webdav_s()->signOut_todo();
    // Signed out before the rows are rewritten: a read that answers at once must already see it.
    setLogin(false);
    if (MyStoreRegistry::has<DataBaseStore>()) {
        try {
            myDetach(GlobalStore::database_s()->singletion->removes(userInfoId, autoSignInCookieId),
                     QStringLiteral("remove the user rows"), mylog());
        } catch (...) {
            mylog().severe(MyLogItem(QStringLiteral("remove the user rows"), QStringList{myErrorInfo(std::current_exception()).text}));
        }
    }
    // The stored record keeps who signed in last, without the token.
    QPointer<UserStore> self(this);
    myDetach([](QPointer<UserStore> store) -> QCoro::Task<> {
        const std::optional<QString> stored = co_await GlobalStore::settingValue(userPrivateId);
        if (!stored || stored->isEmpty())
            co_return;
        UserPrivateEntity_c record = UserPrivateEntity_c::fromJsonStr(*stored);
        // A sign-in that came after this sign-out has its own record: leave it.
        if (store && store->isLogin())
            co_return;
        record.passwd.clear();
        record.jwt.reset();
        co_await GlobalStore::setSettingValue(userPrivateId, record.toJsonStr());
    }(self), QStringLiteral("forget the stored sign-in"), mylog());
}

void UserStore::signOut()
{
    signOut_todo();
    MyPopup::showSWinToast(MyViewStr_e::tip_signOut());
}

void UserStore::signedOutByService()
{
    MyNet_c::to()->signOut_todo();
    if (MyStoreRegistry::has<PlaylistStore>())
        GlobalStore::playlist_s()->signOut_todo();
    if (MyStoreRegistry::has<WebdavStore>())
        GlobalStore::webdav_s()->signOut_todo();
    setLogin(false);
}

void UserStore::setUser(qint64 uid, const QString &name)
{
    m_uid = uid;
    m_name = name;
    update();
}

void UserStore::setLogin(bool on)
{
    m_isLogin = on;
    update();
}

QCoro::Task<std::optional<QVariantList>> UserStore::load_search(QString keyword)
{
    Q_UNUSED(keyword);
    myServicePending(QStringLiteral("UserStore"), QStringLiteral("UserStore::load_search"));
    co_return std::nullopt;
}
