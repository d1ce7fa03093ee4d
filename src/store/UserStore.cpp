/*
 * Signs the user in and out, keeps the user record, and stores the sign-in token and the automatic
 * sign-in cookie sealed through MySecretBox. A password sign-in fetches the salt, hashes, posts,
 * and ends in signIn_todo, which gives the token to the network client and then serves the other
 * stores. The QQ sign-in, the stored record at start-up and the refresh hook flushSignIn end in
 * signIn_todo too. m_signInGeneration rises with each sign-in and sign-out, and code that waited
 * compares it to see whether it was overtaken. Coroutines that use the store after a wait first
 * check a QPointer to it.
 */
#include "UserStore.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "LyricStore.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "MySecretBox.h"
#include "MyTask.h"
#include "MyViewStr.h"
#include "PlaylistStore.h"
#include "SettingStore.h"
#include "SingletionDBManager.h"
#include "WebdavStore.h"

#include <QCryptographicHash>
#include <QNetworkCookie>
#include <QPointer>

namespace {

const QString noKeyText = QStringLiteral("无法安全保存登录状态，本次登录只在本次运行中有效");
const QString expiredText = QStringLiteral("登录已失效，请重新登录");
const QString unreadableText = QStringLiteral("服务器返回的数据有误");

// Keeps a missing value apart from an empty one in the log: no name is logged as "name null", an
// empty name as an empty text.
QString orNull(const std::optional<QString> &text, const QString &what)
{
    return text ? *text : what + QStringLiteral(" null");
}

// The settings rows of the ids, in order; none where a row or its value is missing (also without
// a database, as in tests that have none).
QCoro::Task<QList<std::optional<QString>>> readRows(QList<qint64> ids)
{
    // The list has as many empty entries as there are ids, so callers can read by position with or
    // without a database.
    if (!MyStoreRegistry::has<DataBaseStore>())
        co_return QList<std::optional<QString>>(ids.size());
    co_return co_await GlobalStore::database_s()->singletion->getValues(std::move(ids));
}

QCoro::Task<std::optional<QString>> readRow(qint64 id)
{
    QList<qint64> ids{id};
    const QList<std::optional<QString>> values = co_await readRows(std::move(ids));
    // value(0) gives none when the list is empty, so a missing answer reads like a missing row.
    co_return values.value(0);
}

// The text is taken by value because callers detach this task, and their own string may be gone
// before the write runs.
QCoro::Task<> writeRow(qint64 id, QString value)
{
    if (MyStoreRegistry::has<DataBaseStore>())
        co_await GlobalStore::setSettingValue(id, std::move(value));
}

// Without a database this finishes with nothing done, like writeRow.
QCoro::Task<> removeRows(QList<qint64> ids)
{
    if (MyStoreRegistry::has<DataBaseStore>())
        co_await GlobalStore::database_s()->singletion->removes(std::move(ids));
}

// The token, uid and name of a sign-in reply; none when the reply is not one (no token, or a
// member of the wrong type). uid and name are -1 and "" when absent.
struct SignInReply {
    QString token;
    qint64 uid = -1;
    QString name;
};
// The error text is set exactly when none is returned. A token with "uid": null gives uid -1,
// while a token with "uid": "12" is refused as a whole.
std::optional<SignInReply> signInReply(const ordered_json &data, QString &error)
{
    if (!data.is_object()) {
        error = QStringLiteral("not an object");
        return std::nullopt;
    }
    SignInReply r;
    // find() is used because reading a missing key of a const object with [] is undefined
    // behaviour.
    const auto token = data.find("JwtUser");
    // The empty token is refused along with a missing one, since it could not sign anyone in.
    if (token == data.end() || !token->is_string() || token->get_ref<const std::string &>().empty()) {
        error = QStringLiteral("no JwtUser");
        return std::nullopt;
    }
    r.token = fromStd(token->get<std::string>());
    // A null member counts as absent and keeps the default; a value of another type fails the
    // reply.
    if (const auto uid = data.find("uid"); uid != data.end() && !uid->is_null()) {
        if (!uid->is_number_integer()) {
            error = QStringLiteral("uid is not an integer");
            return std::nullopt;
        }
        r.uid = uid->get<qint64>();
    }
    if (const auto name = data.find("name"); name != data.end() && !name->is_null()) {
        if (!name->is_string()) {
            error = QStringLiteral("name is not a text");
            return std::nullopt;
        }
        r.name = fromStd(name->get<std::string>());
    }
    return r;
}

void unreadableAnswer(const QString &path, const QString &error, bool doTip)
{
    // The log gets the path and the parser's reason, not the answer itself. The toast is a general
    // text.
    UserStore::mylog().severe(MyLogItem(QStringLiteral("json解析错误"), QStringList{path, error}));
    if (doTip)
        MyPopup::showSWinToast(unreadableText);
}

// A sign-in request (password or QQ): the reply's token, uid and name; none when the service
// refused or its answer is unreadable (said in the log, and as a toast with doTip).
QCoro::Task<std::optional<SignInReply>> postSignIn(QString path, MyNetPostOpt opt, bool doTip)
{
    // The path is passed without a move because the log entry for an unreadable answer needs it
    // again.
    const MyNetResp resp = co_await MyNet_c::to()->myPost(path, std::move(opt));
    const MyResponse_c env = MyResponse_c::fromResp(resp);
    // A refusal returns without a word from here; the texts for the known codes went out with opt.
    if (!env.isSuccess({.checkDataNotEmpty = true}))
        co_return std::nullopt;
    QString error;
    std::optional<SignInReply> reply = signInReply(env.data, error);
    if (!reply)
        unreadableAnswer(path, error, doTip);
    co_return reply;
}

} // namespace

// A member of the class, yet the free helpers above use it too, so that their entries appear under
// the same name.
const MyLogger &UserStore::mylog()
{
    static const MyLogger logger(QStringLiteral("UserStore"));
    return logger;
}

// Sealing and opening must name the same purpose for a row, so both get it here: row 5 gives
// "SingletionEntityDB/5". With another text, the purpose would no longer match the one that
// existing rows were sealed with.
QString UserStore::rowPurpose(qint64 id) { return QStringLiteral("SingletionEntityDB/%1").arg(id); }

MyErrTipStr_c UserStore::tips(const QHash<qint64, QString> &texts)
{
    MyErrTipStr_c table;
    table.addAll(texts);
    return table;
}

// ---- state -------------------------------------------------------------------------------------

void UserStore::setUser(qint64 uid, const QString &name)
{
    // Changes the record in memory. The login state, the token and the stored rows are left alone.
    m_userInfo.uid = uid;
    m_userInfo.name = name;
    update();
}

void UserStore::updateUserInfo(const std::function<void(UserDataEntity_c &)> &change)
{
    // The callback may change several fields at once; listeners hear of them in one update.
    change(m_userInfo);
    update();
}

QVariantMap UserStore::userInfoMap() const
{
    // The map is a snapshot of the moment. The icon is flattened to text, needExp is computed from
    // the level, and the passwd field is not passed on.
    const UserDataEntity_c &u = m_userInfo;
    return {{QStringLiteral("uid"), u.uid},
            {QStringLiteral("name"), u.name},
            {QStringLiteral("icon"), u.icon.toString()},
            {QStringLiteral("motto"), u.motto},
            {QStringLiteral("sex"), u.sex},
            {QStringLiteral("level"), u.level},
            {QStringLiteral("experience"), u.experience},
            {QStringLiteral("needExp"), getLeveNeedExp(u.level)},
            {QStringLiteral("email"), u.email},
            {QStringLiteral("has_tag_qq"), u.has_tag_qq}};
}

void UserStore::setLogin(bool on)
{
    // Compared before the member is overwritten. loginChanged is sent on a real change, so a token
    // refresh while signed in does not announce a new login.
    const bool changed = m_isLogin != on;
    m_isLogin = on;
    update();
    if (changed)
        emit loginChanged();
}

// ---- protected rows ----------------------------------------------------------------------------

void UserStore::noKeyToast()
{
    // Logged on each call with the reason, while the flag below limits the toast to the first one.
    mylog().warning(MyLogItem(QStringLiteral("登录只在本次运行中有效"),
                              QStringList{MySecretKeyStore::statusName(MySecretBox::to()->noKeyReason())}));
    if (m_noKeyToastShown)
        return;
    m_noKeyToastShown = true;
    MyPopup::showSWinToast(noKeyText);
}

// Seals the value and writes it, or writes nothing: without a key the row keeps what it held, the
// user is told, and false comes back. The plain text is never put in the row instead.
QCoro::Task<bool> UserStore::writeSecretRow(qint64 id, QString value)
{
    QPointer<UserStore> self(this);
    const std::optional<QString> sealed = co_await MySecretBox::to()->sealValue(value, rowPurpose(id));
    if (!self)
        co_return false;
    if (!sealed) {
        noKeyToast();
        co_return false;
    }
    co_await writeRow(id, *sealed);
    co_return true;
}

// Gives the plain text of a protected row. A missing row, an empty one and one that cannot be
// opened all give none, so the caller need not tell them apart.
QCoro::Task<std::optional<QString>> UserStore::readSecretRow(qint64 id)
{
    QPointer<UserStore> self(this);
    const std::optional<QString> stored = co_await readRow(id);
    if (!self || !stored || stored->isEmpty())
        co_return std::nullopt;
    const MySecretOpen_c opened = co_await MySecretBox::to()->openValue(*stored, rowPurpose(id));
    if (!self)
        co_return std::nullopt;
    switch (opened.kind) {
    case MySecretOpen_c::Kind::Plain:
        // A row still stored as plain text is usable at once. Its sealing runs on its own, so the
        // reader does not wait for it.
        myDetach(resealPlainRow(id, opened.text), QStringLiteral("protect a stored row"), mylog());
        co_return opened.text;
    case MySecretOpen_c::Kind::Opened:
        co_return opened.text;
    case MySecretOpen_c::Kind::Unreadable:
        // The row is not removed here, so a later read may try it again.
        break;
    }
    mylog().warning(MyLogItem(QStringLiteral("row cannot be opened"), QStringList{QString::number(id)}));
    co_return std::nullopt;
}

// Replaces a plain row by its sealed form. There are two waits, for sealing and for reading again,
// and the store must still exist after each.
QCoro::Task<> UserStore::resealPlainRow(qint64 id, QString plain)
{
    QPointer<UserStore> self(this);
    const std::optional<QString> sealed = co_await MySecretBox::to()->sealValue(plain, rowPurpose(id));
    if (!self)
        co_return;
    // The row stays plain and therefore readable; a later read or start comes back to it.
    if (!sealed) {
        mylog().info(MyLogItem(QStringLiteral("row stays plain"), QStringList{QString::number(id), QStringLiteral("no key")}));
        co_return;
    }
    // Only the value that was read: a sign-in or sign-out may have written the row meanwhile.
    const std::optional<QString> now = co_await readRow(id);
    // A row removed meanwhile reads as none, which also differs from the plain text, so this does
    // not bring back a row that a sign-out deleted.
    if (!self || now != plain)
        co_return;
    co_await writeRow(id, *sealed);
    mylog().info(MyLogItem(QStringLiteral("row protected"), QStringList{QString::number(id)}));
}

QCoro::Task<bool> UserStore::writePrivateRecord(UserPrivateEntity_c record)
{
    // The record is a copy, so clearing the password hash here does not touch the caller's. No
    // stored sign-in record carries one.
    record.passwd.clear();
    // With a token the result is that of writeSecretRow: false means there was no key and the row
    // is unchanged.
    if (record.jwt)
        co_return co_await writeSecretRow(userPrivateId, record.toJsonStr());
    // Without a token it holds nothing secret, and must replace a record that had one also when
    // there is no key.
    co_await writeRow(userPrivateId, record.toJsonStr());
    co_return true;
}

// Has the key made ready early, when the stored rows show that it will be needed.
void UserStore::prefetchKey()
{
    // Once the key has been asked for, by this or any other path, there is nothing left to
    // prepare.
    if (MySecretBox::to()->keyState() != MySecretBox::KeyState::Unasked)
        return;
    myDetach([](QPointer<UserStore> self) -> QCoro::Task<> {
        QList<qint64> ids{userPrivateId, autoSignInCookieId};
        const QList<std::optional<QString>> rows = co_await readRows(std::move(ids));
        if (!self)
            co_return;
        const std::optional<QString> record = rows.value(0);
        const std::optional<QString> cookie = rows.value(1);
        // A sealed record needs the key to be opened, a plain one with a token needs it to be
        // sealed. The same holds for a cookie in either form, so it need only be non-empty.
        // Without such rows the key is not asked for.
        const bool secret = (record && (MySecretBox::isSealed(*record) || UserPrivateEntity_c::fromJsonStr(*record).jwt))
                            || (cookie && !cookie->isEmpty());
        if (secret)
            MySecretBox::to()->prepare();
    }(this), QStringLiteral("prefetchKey"), mylog());
}

// ---- start-up ----------------------------------------------------------------------------------

QCoro::Task<> UserStore::initDo()
{
    // The start takes one of three ways. A record that can be read now signs in before this method
    // ends, one whose key is still awaited is left to restoreSignIn, and without a usable token
    // the cached user record is removed.
    baseInitDo(false);
    QPointer<UserStore> self(this);
    QList<qint64> ids{userPrivateId, autoSignInCookieId};
    const QList<std::optional<QString>> rows = co_await readRows(std::move(ids));
    if (!self)
        co_return;
    const std::optional<QString> stored = rows.value(0);
    const std::optional<QString> cookie = rows.value(1);
    // The cookie is not used during the start, only sealed if it is still plain; flushSignIn reads
    // it when a refresh is due.
    if (cookie && !cookie->isEmpty() && !MySecretBox::isSealed(*cookie))
        myDetach(resealPlainRow(autoSignInCookieId, *cookie), QStringLiteral("protect a stored row"), mylog());

    std::optional<UserPrivateEntity_c> record;
    bool restoring = false;   // the sign-in follows when the keyring answers
    if (stored && !stored->isEmpty()) {
        MySecretBox *box = MySecretBox::to();
        if (!MySecretBox::isSealed(*stored)) {
            record = UserPrivateEntity_c::fromJsonStr(*stored);
            // A plain record without a token holds nothing to protect and stays as it is.
            if (record->jwt)
                myDetach(resealPlainRow(userPrivateId, *stored), QStringLiteral("protect a stored row"), mylog());
        } else if (box->keyState() == MySecretBox::KeyState::Ready || box->keyState() == MySecretBox::KeyState::None) {
            // The question of the key is settled in both of these states, so the row is opened on
            // the spot without waiting.
            const MySecretOpen_c opened = box->open(*stored, rowPurpose(userPrivateId));
            if (opened.readable())
                record = UserPrivateEntity_c::fromJsonStr(opened.text);
            else
                mylog().warning(MyLogItem(QStringLiteral("initDo"),
                                          QStringList{QStringLiteral("the stored sign-in cannot be opened: signed out, row kept")}));
        } else {
            // The keyring answers later: the sign-in follows then, the start goes on now.
            box->prepare();
            // The generation is read now. If the user signs in or out before the keyring answers,
            // the number differs and the restored sign-in is dropped.
            myDetach(restoreSignIn(*stored, m_signInGeneration), QStringLiteral("restoreSignIn"), mylog());
            restoring = true;
        }
    }
    // Nobody is signed in, so the cached record of the last user goes. While a restore is pending
    // it must stay, because an offline start reads the user from that row alone.
    if (!restoring && !(record && record->jwt)) {
        co_await forgetUserRecord();
        if (!self)
            co_return;
    }
    if (record && record->jwt) {
        // Set before signIn_todo, so that uid and name are known even if loading the full user
        // record fails.
        m_userInfo.uid = record->uid;
        m_userInfo.name = record->name;
        mylog().info(MyLogItem(QStringLiteral("initDo"), QStringList{QStringLiteral("signed in from the stored record"),
                                                                     QString::number(record->uid)}));
        // The token came from the stored row, so the record is not written again. There is no
        // greeting, and the last argument marks this as the start.
        co_await signIn_todo(*record->jwt, false, false, true);
        if (!self)
            co_return;
    }
    // Reached after a sign-in from a readable record has run through, but without waiting for a
    // pending restore.
    baseInitDo(true);
    update();
}

// Finishes the start-up sign-in once the key is there. The stored text and the generation are
// passed by value, because initDo may be long done by then.
QCoro::Task<> UserStore::restoreSignIn(QString stored, quint64 generation)
{
    QPointer<UserStore> self(this);
    const MySecretOpen_c opened = co_await MySecretBox::to()->openValue(stored, rowPurpose(userPrivateId));
    // A sign-in or sign-out of the user meanwhile wins.
    if (!self || generation != m_signInGeneration)
        co_return;
    // The row is kept, so a later start can try again. The cached user record goes, since nobody
    // is signed in now.
    if (!opened.readable()) {
        mylog().warning(MyLogItem(QStringLiteral("initDo"),
                                  QStringList{QStringLiteral("the stored sign-in cannot be opened: signed out, row kept")}));
        co_await forgetUserRecord();
        co_return;
    }
    const UserPrivateEntity_c record = UserPrivateEntity_c::fromJsonStr(opened.text);
    // A record without a token is what a sign-out leaves behind: it names the last user and signs
    // nobody in.
    if (!record.jwt) {
        co_await forgetUserRecord();
        co_return;
    }
    m_userInfo.uid = record.uid;
    m_userInfo.name = record.name;
    mylog().info(MyLogItem(QStringLiteral("initDo"), QStringList{QStringLiteral("signed in from the stored record"),
                                                                 QString::number(record.uid)}));
    co_await signIn_todo(*record.jwt, false, false, true);
}

// Removes the cached user record. The sign-in record and the cookie have rows of their own and
// stay.
QCoro::Task<> UserStore::forgetUserRecord()
{
    QList<qint64> ids{userInfoId};
    co_await removeRows(std::move(ids));
}

void UserStore::onInit()
{
    // The network client keeps these hooks and may call them after the store is gone, so they hold
    // a QPointer and not the bare pointer.
    QPointer<UserStore> self(this);
    MyNet_c::to()->setSignInHooks(
        [self]() -> QCoro::Task<bool> {
            // This hook is no coroutine itself: it hands back the task of flushSignIn, or, without
            // a store, that of a small coroutine that answers false. No capture is therefore read
            // after the hook has returned.
            if (!self)
                return []() -> QCoro::Task<bool> { co_return false; }();
            return self->flushSignIn();
        },
        [self] {
            // This way out leaves the stored rows alone; the expired one below removes or rewrites
            // them.
            if (self)
                self->signedOutByService();
        },
        [self] {
            if (self)
                self->signedOutExpired();
        },
        maxRefreshesInARow);
}

// ---- sign-in -----------------------------------------------------------------------------------

QString UserStore::passwdHash(const QString &passwd, const QString &salt)
{
    // The salt follows the password, both as UTF-8: "ab" with salt "cd" hashes the bytes "abcd".
    // The result is 128 lowercase hex digits. The service compares hashes, so neither the order
    // nor the encoding may change on this side alone.
    return QString::fromLatin1(QCryptographicHash::hash(passwd.toUtf8() + salt.toUtf8(), QCryptographicHash::Sha512).toHex());
}

// Picks one way to name the account, in the order uid, name, email. A uid below 1 counts as
// absent: uid -1 with the name "ann" gives the pair name, ann. The salt request and the sign-in
// both use this, so they speak of the same account.
std::optional<std::pair<QString, QString>> UserStore::identity(std::optional<qint64> uid, std::optional<QString> name,
                                                               std::optional<QString> email)
{
    if (uid && *uid >= 1)
        return std::pair{QStringLiteral("uid"), QString::number(*uid)};
    if (name && !name->isEmpty())
        return std::pair{QStringLiteral("name"), *name};
    if (email && !email->isEmpty())
        return std::pair{QStringLiteral("email"), *email};
    return std::nullopt;
}

// Reduces a Set-Cookie text to what a Cookie header carries: "sid=abc; Path=/; HttpOnly" becomes
// "sid=abc". With several cookies the first one counts, and one without a name gives none.
std::optional<QString> UserStore::cookieText(const QString &setCookie)
{
    const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(setCookie.toUtf8());
    if (cookies.isEmpty() || cookies.constFirst().name().isEmpty())
        return std::nullopt;
    const QNetworkCookie &c = cookies.constFirst();
    return QString::fromUtf8(c.name() + '=' + c.value());
}

QCoro::Task<bool> UserStore::signIn(QString passwd, SignInOpt opt)
{
    mylog().info(MyLogItem(QStringLiteral("登录 SignIn"),
                           QStringList{opt.uid ? QString::number(*opt.uid) : QStringLiteral("uid null"), orNull(opt.name, QStringLiteral("name")),
                                       orNull(opt.email, QStringLiteral("email")),
                                       QStringLiteral("passwd_len: %1").arg(passwd.size())}));
    // An empty password ends here, before any request is made.
    if (passwd.isEmpty())
        co_return false;
    QPointer<UserStore> self(this);
    // The salt belongs to the account, so it has to be fetched before the hash can be made. None
    // means that no account was named, the service refused, or its answer was unreadable.
    const std::optional<QString> salt = co_await getPasswdSolt(opt.email, opt.name, opt.uid, opt.doTip);
    if (!self || !salt)
        co_return false;
    const QString hash = passwdHash(passwd, *salt);
    passwd.fill(u'\0');
    // True means that the service accepted the sign-in. Loading the user record and serving the
    // other stores may still be going on.
    co_return co_await signIn_passwd_last(opt.doShowSnakeBar, opt.doTip, opt.email, opt.name, hash, opt.uid);
}

QCoro::Task<std::optional<QString>> UserStore::getPasswdSolt(std::optional<QString> email, std::optional<QString> name,
                                                             std::optional<qint64> uid, bool doErrTip)
{
    const std::optional<std::pair<QString, QString>> id = identity(uid, name, email);
    // Without uid, name or email there is nothing to ask for, and no request goes out.
    if (!id)
        co_return std::nullopt;
    const QString path = QStringLiteral("/api/user/login/passwd_solt");
    MyNetGetOpt opt{.errTipObj = tips({{4010, QStringLiteral("未输入用户名或UID")}, {4011, QStringLiteral("用户名或UID不存在")}}),
                    .queryParameters = {*id}};
    const MyNetResp resp = co_await MyNet_c::to()->myGet(path, doErrTip, std::move(opt));
    const MyResponse_c env = MyResponse_c::fromResp(resp);
    if (!env.isSuccess({.checkDataNotEmpty = true}))
        co_return std::nullopt;
    // A reply can succeed and still hold something other than text. It must be caught here,
    // because get<std::string>() throws on another type.
    if (!env.data.is_string()) {
        unreadableAnswer(path, QStringLiteral("the salt is not a text"), doErrTip);
        co_return std::nullopt;
    }
    co_return fromStd(env.data.get<std::string>());
}

QCoro::Task<bool> UserStore::signIn_passwd_last(bool doShowSnakeBar, bool doTip, std::optional<QString> email,
                                                std::optional<QString> name, QString passwdHash, std::optional<qint64> uid)
{
    QPointer<UserStore> self(this);
    ordered_json body = ordered_json::object();
    body["passwd"] = toStd(passwdHash);
    // Adds one member beside the hash, under the key that identity chose, for instance "uid":
    // "42". The uid is sent as text here.
    if (const auto id = identity(uid, name, email))
        body[toStd(id->first)] = toStd(id->second);
    const QString path = QStringLiteral("/api/user/login/signin");
    MyNetPostOpt opt{.data = std::move(body),
                     .doErrTip = doTip,
                     .doFlushJwt = false,
                     .errTipObj = tips({{4010, QStringLiteral("未输入用户名或密码")},
                                        {4011, QStringLiteral("用户名或密码错误")},
                                        {4014, QStringLiteral("该账号状态异常")}})};
    const std::optional<SignInReply> reply = co_await postSignIn(path, std::move(opt), doTip);
    if (!self || !reply)
        co_return false;
    // These must be set before signIn_todo starts, which copies them into the record it stores
    // with the token.
    m_userInfo.uid = reply->uid;
    m_userInfo.name = reply->name;
    // Both tasks are detached, so the caller has its answer without waiting for them. A failure to
    // set up the automatic sign-in does not undo the sign-in.
    myDetach(setAutoSignIn(reply->name, reply->uid, passwdHash), QStringLiteral("setAutoSignIn"), mylog());
    myDetach(signIn_todo(reply->token, true, doShowSnakeBar), QStringLiteral("signIn_todo"), mylog());
    co_return true;
}

QCoro::Task<bool> UserStore::setAutoSignIn(QString name, qint64 uid, std::optional<QString> passwd_last,
                                           std::optional<QString> qq_token)
{
    QPointer<UserStore> self(this);
    // Just the lengths of the token and the hash go into the log, not their contents.
    const QString tokenLen = qq_token ? QString::number(qq_token->size()) : QStringLiteral("qq_token null");
    const QString hashLen = QStringLiteral("passwd_last_len: ") + (passwd_last ? QString::number(passwd_last->size()) : QStringLiteral("null"));
    mylog().info(MyLogItem(QStringLiteral("启用自动登录 setAutoSignIn - 1"),
                           QStringList{QStringLiteral("true"), tokenLen, QString::number(uid), name, hashLen}));
    ordered_json body = ordered_json::object();
    body["isable"] = true;
    // A QQ token goes before everything else, even when a uid is known. Otherwise the uid names
    // the account, and if it is below 1, as when the reply had none, the name does.
    if (qq_token) {
        body["qq_token"] = toStd(*qq_token);
    } else if (uid < 1) {
        body["name"] = toStd(name);
        body["passwd"] = toStd(passwd_last.value_or(QString()));
    } else {
        body["uid"] = uid;
        body["passwd"] = toStd(passwd_last.value_or(QString()));
    }
    const QString path = QStringLiteral("/api/user/login/set/auto_signin");
    MyNetPostOpt opt{.data = std::move(body),
                     .doErrTip = true,
                     .doFlushJwt = false,
                     .errTipObj = tips({{4010, QStringLiteral("缺少自动登录必要的信息")},
                                        {4011, QStringLiteral("设置自动登录失败")},
                                        {4000, QStringLiteral("账号已被锁定")}})};
    const MyNetResp resp = co_await MyNet_c::to()->myPost(path, std::move(opt));
    if (!self)
        co_return false;
    const MyResponse_c env = MyResponse_c::fromResp(resp);
    if (!env.isSuccess({.checkDataNotEmpty = true}))
        co_return false;
    // On success the data is itself a Set-Cookie text, which is cut down to its name=value pair.
    // Data of another type is treated like a missing cookie.
    const std::optional<QString> cookie = env.data.is_string() ? cookieText(fromStd(env.data.get<std::string>())) : std::nullopt;
    if (!cookie) {
        // The sign-in stays; only a later refresh has nothing to sign in with.
        mylog().severe(MyLogItem(QStringLiteral("启用自动登录 setAutoSignIn"), QStringList{QStringLiteral("the reply holds no cookie")}));
        co_return false;
    }
    // Stored in the short form, because flushSignIn later puts the text into the Cookie header as
    // it stands.
    co_await writeSecretRow(autoSignInCookieId, *cookie);
    if (!self)
        co_return false;
    // Parsed again just to log a length; value(0) gives an empty cookie where nothing can be
    // parsed.
    const QNetworkCookie parsed = QNetworkCookie::parseCookies(cookie->toUtf8()).value(0);
    mylog().info(MyLogItem(QStringLiteral("启用自动登录 setAutoSignIn - 2"),
                           QStringList{tokenLen, QString::number(uid), name.isEmpty() ? QStringLiteral("name null") : name, hashLen,
                                       QStringLiteral("cookie len: %1").arg(parsed.name().size() + parsed.value().size())}));
    co_return true;
}

// The QQ token takes the place of password and hash, so there is no salt step. From the reply on,
// it runs like the password sign-in.
QCoro::Task<bool> UserStore::signIn_byqq(QString qqToken, bool doTip)
{
    QPointer<UserStore> self(this);
    mylog().info(MyLogItem(QStringLiteral("登录 SignIn_byQQ"), QStringList{QStringLiteral("token len : %1").arg(qqToken.size())}));
    ordered_json body = ordered_json::object();
    body["qq_token"] = toStd(qqToken);
    const QString path = QStringLiteral("/api/user/login/signin/qq");
    MyNetPostOpt opt{.data = std::move(body),
                     .doErrTip = doTip,
                     .errTipObj = tips({{4010, QStringLiteral("缺少输入值")},
                                        {4011, QStringLiteral("输入值的格式错误")},
                                        {4014, QStringLiteral("该账号状态异常")},
                                        {4018, QStringLiteral("QQ验证失败")},
                                        {4004, QString()}})};
    const std::optional<SignInReply> reply = co_await postSignIn(path, std::move(opt), doTip);
    if (!self || !reply)
        co_return false;
    m_userInfo.uid = reply->uid;
    m_userInfo.name = reply->name;
    // There is no password hash here, so the automatic sign-in is set up with the QQ token
    // instead.
    myDetach(setAutoSignIn(reply->name, reply->uid, std::nullopt, qqToken), QStringLiteral("setAutoSignIn"), mylog());
    myDetach(signIn_todo(reply->token, true, true), QStringLiteral("signIn_todo"), mylog());
    co_return true;
}

QCoro::Task<> UserStore::signIn_todo(QString token, bool keepRecord, bool showSnackBar, bool isInitApp)
{
    QPointer<UserStore> self(this);
    // Raised before anything else, so that refreshes, restores and earlier runs of this method
    // that are still waiting find themselves overtaken.
    const quint64 generation = ++m_signInGeneration;
    // Everything up to the first wait happens at once: a sign-in that returns finds the user
    // signed in and the token in the client.
    setLogin(true);
    // False for a token that was just read from the stored record, which need not be written
    // again. The token is copied into the record, as it is needed again below.
    if (keepRecord) {
        UserPrivateEntity_c record{.uid = m_userInfo.uid, .name = m_userInfo.name, .passwd = {}, .jwt = token};
        myDetach(writePrivateRecord(std::move(record)), QStringLiteral("keep the sign-in"), mylog());
    }
    // Must come before getUserInfo, whose request is made for the user this token signs in.
    MyNet_c::to()->setJwtUser(token);
    // Offline loading needs both the start-up call and the setting; a sign-in by the user asks the
    // network in any case.
    const bool offline = isInitApp && MyStoreRegistry::has<SettingStore>() && GlobalStore::setting_s()->offlineInitApp();
    // The result is not looked at: the other stores are served even when the user record could not
    // be loaded.
    co_await getUserInfo(offline ? MyLoadPlain_e::OnlyCache : MyLoadPlain_e::NetOrCache, showSnackBar);
    // A later sign-in (a refresh) or a sign-out takes over the hand-offs.
    const auto current = [&] { return self && generation == m_signInGeneration && m_isLogin; };
    if (!current())
        co_return;
    // The stores are served one after another, those that are registered. Each wait can let a
    // sign-out through, so the check is repeated before the next store.
    if (MyStoreRegistry::has<PlaylistStore>())
        co_await GlobalStore::playlist_s()->signIn_todo(isInitApp);
    if (!current())
        co_return;
    if (MyStoreRegistry::has<WebdavStore>())
        co_await GlobalStore::webdav_s()->signIn_todo(isInitApp);
    if (!current())
        co_return;
    if (MyStoreRegistry::has<LyricStore>())
        co_await GlobalStore::lyric_s()->signIn_todo(isInitApp);
}

void UserStore::takeUserRecord(const ordered_json &data)
{
    // The merge works on a copy, so that a throw halfway leaves the present record whole.
    UserDataEntity_c merged = m_userInfo;
    UserDataEntity_c::cFromJson(data, merged);   // throws on a value of the wrong type
    // The password hash in memory is kept, whatever the reply holds in its place.
    merged.passwd = m_userInfo.passwd;
    m_userInfo = std::move(merged);
    update();
    // The cache never holds a password hash, whatever the service sent.
    UserDataEntity_c cached = m_userInfo;
    cached.passwd.clear();
    myDetach(writeRow(userInfoId, cached.toJsonStr()), QStringLiteral("cache the user record"), mylog());
}

// Loads the user record from the network, the cache or both, as loadPlain says. The two loaders
// below change the record themselves and report success; inline_load decides which of them run.
QCoro::Task<bool> UserStore::getUserInfo(MyLoadPlain_e loadPlain, bool showSnakeBar)
{
    QPointer<UserStore> self(this);
    // Remembered because the cache loader fills the record in place, and the cached row has no
    // password hash. It is put back after the load.
    const QString passwd = m_userInfo.passwd;
    const QString path = QStringLiteral("/api/user/get/info");
    const MyLoadPlain_c::NetLoader net = [self, path](MyObj_c<bool> *unreachable) -> QCoro::Task<bool> {
        MyNetGetOpt options;   // named: GCC 12 destroys a defaulted aggregate argument of a co_await twice
        const MyNetResp resp = co_await MyNet_c::to()->myGet(path, true, std::move(options));
        const MyResponse_c env = MyResponse_c::fromResp(resp);
        if (!self)
            co_return false;
        if (!env.isSuccess({.checkDataNotEmpty = true})) {
            // The pointer may be null. Code -1 is reported as unreachable and other failures are
            // not, so the caller can tell a network that did not answer from a service that
            // refused.
            if (unreachable)
                unreachable->value = env.code == -1;
            co_return false;
        }
        if (!env.data.is_object()) {
            unreadableAnswer(path, QStringLiteral("not a user record"), true);
            co_return false;
        }
        // takeUserRecord throws on a member of the wrong type. Caught here, that becomes an
        // ordinary failed load with the old record intact.
        try {
            self->takeUserRecord(env.data);
        } catch (const std::exception &e) {
            unreadableAnswer(path, QString::fromUtf8(e.what()), true);
            co_return false;
        }
        co_return true;
    };
    const MyLoadPlain_c::CacheLoader cache = [self]() -> QCoro::Task<bool> {
        // The wait comes before the record is touched, so the check of self below covers the whole
        // loader.
        const std::optional<QString> text = co_await readRow(userInfoId);
        if (!self || !text || text->isEmpty())
            co_return false;
        // An unreadable row still counts as read (the record logs why).
        UserDataEntity_c::cFromJsonStr(*text, self->m_userInfo);
        self->update();
        co_return true;
    };
    // Both loaders are locals of this coroutine, so they stay alive for as long as the load runs.
    const bool ok = co_await MyLoadPlain_c::inline_load(cache, net, loadPlain);
    if (!self)
        co_return false;
    m_userInfo.passwd = passwd;
    if (ok && showSnakeBar) {
        MySnackBarOpt opt{.durationMs = 1500, .image = m_userInfo.icon.toString()};
        MyPopup::showSnackBar(MyViewStr_e::tip_signIn_succ(), m_userInfo.name, std::move(opt));
    }
    co_return ok;
}

// Gets a new token with the stored cookie; the network client calls it through the hook set in
// onInit. True means that a new sign-in has begun, false that there is nothing more to try here.
QCoro::Task<bool> UserStore::flushSignIn()
{
    QPointer<UserStore> self(this);
    // A sign-out or a sign-in of the user while the refresh waits wins: the refresh gives up,
    // and a token the service gives it meanwhile is neither used nor kept.
    const quint64 generation = m_signInGeneration;
    // Tests the store first, as reading the generation needs it. It is called after each wait,
    // before a member is used.
    const auto overtaken = [&self, generation] {
        if (!self)
            return true;
        if (generation == self->m_signInGeneration)
            return false;
        mylog().info(MyLogItem(QStringLiteral("自动登录 flushSignIn"), QStringList{QStringLiteral("overtaken by a sign-out or sign-in")}));
        return true;
    };
    const std::optional<QString> cookie = co_await readSecretRow(autoSignInCookieId);
    if (overtaken())
        co_return false;
    const int lastVersion = MyStoreRegistry::has<SettingStore>() ? GlobalStore::setting_s()->lastStartAppVersion() : 800;
    mylog().info(MyLogItem(QStringLiteral("自动登录 flushSignIn - 1"),
                           QStringList{QStringLiteral("lastAppVersion %1").arg(lastVersion), QStringLiteral("uid %1").arg(m_userInfo.uid),
                                       QStringLiteral("name ") + m_userInfo.name,
                                       QStringLiteral("cookie len = ") + (cookie ? QString::number(cookie->size()) : QStringLiteral("null"))}));
    // Without a cookie no request is made, and the method ends in false.
    if (cookie) {
        const QString path = QStringLiteral("/api/user/login/auto_signin");
        // The refresh runs in the background, so its errors are logged and not shown as toasts.
        MyNetPostOpt opt{.doErrTip = false,
                         .doFlushJwt = false,
                         .errTipObj = tips({{4010, QStringLiteral("缺少验证信息")},
                                            {4011, QStringLiteral("验证错误")},
                                            {4014, QStringLiteral("该账号状态异常")}}),
                         .header = {{QStringLiteral("Cookie"), *cookie}}};
        const MyNetResp resp = co_await MyNet_c::to()->myPost(path, std::move(opt));
        if (overtaken())
            co_return false;
        const MyResponse_c env = MyResponse_c::fromResp(resp);
        if (env.isSuccess({.checkDataNotEmpty = true})) {
            QString error;
            if (const std::optional<SignInReply> reply = signInReply(env.data, error)) {
                m_userInfo.uid = reply->uid;
                m_userInfo.name = reply->name;
                // The part of signIn_todo that hands over the token has run when true goes back,
                // so whoever waited for the refresh finds the new token in place.
                myDetach(signIn_todo(reply->token, true, false), QStringLiteral("signIn_todo"), mylog());
                mylog().info(MyLogItem(QStringLiteral("自动登录 flushSignIn - 3"), QStringList{QStringLiteral("true")}));
                co_return true;
            }
            unreadableAnswer(path, error, false);
        }
    }
    // Reached without a cookie, after a refusal and after an unreadable reply. A refresh that was
    // overtaken has already left with its own log entry.
    mylog().info(MyLogItem(QStringLiteral("自动登录 flushSignIn - 4"), QStringList{QStringLiteral("false")}));
    co_return false;
}

// ---- sign-out ----------------------------------------------------------------------------------

void UserStore::signOut_todo()
{
    // Raised first, so that a refresh or hand-off still waiting does not go on for a user who has
    // left.
    ++m_signInGeneration;
    // A fresh record with just uid and name carried over, which drops the password hash, mail
    // address, icon and the rest in one step.
    UserDataEntity_c kept;
    kept.uid = m_userInfo.uid;
    kept.name = m_userInfo.name;
    m_userInfo = kept;
    MyNet_c::to()->signOut_todo();
    if (MyStoreRegistry::has<PlaylistStore>())
        GlobalStore::playlist_s()->signOut_todo();
    if (MyStoreRegistry::has<LyricStore>())
        GlobalStore::lyric_s()->signOut_todo();
    if (MyStoreRegistry::has<WebdavStore>())
        GlobalStore::webdav_s()->signOut_todo();
    // Without the cookie row, flushSignIn can no longer sign this user in by itself.
    myDetach(removeRows({userInfoId, autoSignInCookieId}), QStringLiteral("remove the user rows"), mylog());
    // The stored record keeps who signed in last, without the token. One that cannot be opened
    // is replaced from the current user.
    myDetach([](QPointer<UserStore> self, quint64 generation, qint64 uid, QString name) -> QCoro::Task<> {
        const std::optional<QString> stored = co_await readRow(userPrivateId);
        // With no stored record there is nothing to strip, and none is created.
        if (!self || !stored || stored->isEmpty())
            co_return;
        const MySecretOpen_c opened = co_await MySecretBox::to()->openValue(*stored, rowPurpose(userPrivateId));
        // A sign-in that came after this sign-out has its own record: leave it.
        if (!self || generation != self->m_signInGeneration)
            co_return;
        // A readable record keeps its other fields. Otherwise the uid and name saved at the
        // sign-out make a new one, so the old sealed token is overwritten in either case.
        UserPrivateEntity_c record = opened.readable() ? UserPrivateEntity_c::fromJsonStr(opened.text)
                                                       : UserPrivateEntity_c{.uid = uid, .name = name};
        record.passwd.clear();
        // Without a token writePrivateRecord stores the record as plain text, so this works even
        // when there is no key.
        record.jwt.reset();
        co_await self->writePrivateRecord(record);
    }(this, m_signInGeneration, kept.uid, kept.name),
             QStringLiteral("forget the stored sign-in"), mylog());
    // Signed out before the rows are rewritten: a read that answers at once must already see it.
    setLogin(false);
}

// The sign-out the user asks for: the full clean-up, then a message.
void UserStore::signOut()
{
    signOut_todo();
    MyPopup::showSWinToast(MyViewStr_e::tip_signOut());
}

void UserStore::signedOutByService()
{
    // Ends the session in memory and in the other stores, but leaves the user record, the stored
    // sign-in and the cookie. A stored token can therefore still be tried at the next start.
    ++m_signInGeneration;
    MyNet_c::to()->signOut_todo();
    if (MyStoreRegistry::has<PlaylistStore>())
        GlobalStore::playlist_s()->signOut_todo();
    if (MyStoreRegistry::has<LyricStore>())
        GlobalStore::lyric_s()->signOut_todo();
    if (MyStoreRegistry::has<WebdavStore>())
        GlobalStore::webdav_s()->signOut_todo();
    setLogin(false);
}

void UserStore::signedOutExpired()
{
    // Unlike signedOutByService, this drops the stored token and the cookie as well, so the user
    // has to sign in again, as the toast says.
    signOut_todo();
    MyPopup::showSWinToast(expiredText);
}
