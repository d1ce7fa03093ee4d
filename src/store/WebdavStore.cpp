/*
 * Keeps the user's WebDAV connections in memory and moves them between the service, the local
 * database and the callers. After a sign-in the cached list comes first and the service's list may
 * follow; single connections are fetched by id, RSA-deciphered, remembered in a map and cached.
 * Credentials are sealed before a connection row is written and opened after it is read, under the
 * same purpose text both ways. Cache writes and use counts run detached, so a load does not wait
 * for them. Several coroutines hold a QPointer to the store, because it may be deleted while they
 * are suspended.
 */
#include "WebdavStore.h"

#include "DataBaseStore.h"
#include "GlobalStore.h"
#include "MyEntityJson.h"
#include "MyNet_c.h"
#include "MyPopup.h"
#include "MyRsaKey.h"
#include "MySecretBox.h"
#include "MyTask.h"
#include "SettingStore.h"
#include "UserStore.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>

#ifndef TESSELO_WEBDAV_KEY_FILE
// Must be a string literal, because rsaKeyPem wraps it in QStringLiteral; this default lets a
// build without the setting compile.
#define TESSELO_WEBDAV_KEY_FILE ""
#endif

namespace {

DataBaseStore *db() { return GlobalStore::database_s(); }

// Ties a task that no caller awaits to this store's logger, so that call sites give only the task
// and a label for it.
template <typename T>
void detach(QCoro::Task<T> task, const QString &what)
{
    myDetach(std::move(task), what, WebdavStore::mylog());
}

MyErrTipStr_c tipTable(const QHash<qint64, QString> &texts)
{
    MyErrTipStr_c table;
    table.addAll(texts);
    return table;
}

void markUnreachable(MyObj_c<bool> *unreachable, const MyResponse_c &env)
{
    // The pointer may be null: load_webdavItemToEdit has no fallback to steer. Only code -1 counts
    // as unreachable; a refusal such as 4012 sets false, because the service did answer.
    if (unreachable)
        unreachable->value = env.code == -1;
}

// --- protected storage of the credentials --------------------------------------------------------
// The one place where credentials are sealed for the database and opened again (MySecretBox).
// Without the desktop's key nothing secret is written: a cached row keeps no credentials, and a
// sealed value reads as unreadable.

// A credential as the row keeps it: sealed under the protected storage's key; none without a key
// (nothing secret is written in clear).
QCoro::Task<std::optional<QString>> sealCredential(QString plain, QString purpose)
{
    // An empty credential is stored as empty and never reaches the box. In a row, empty therefore
    // means either that there was none or that sealing failed.
    if (plain.isEmpty())
        co_return QString();
    co_return co_await MySecretBox::to()->sealValue(std::move(plain), std::move(purpose));
}

// A credential from its row: opened, or taken as it is when it was written before protection;
// none when no key opens it (the row is kept as it is).
QCoro::Task<std::optional<QString>> openCredential(QString stored, QString purpose)
{
    if (stored.isEmpty())
        co_return QString();
    const MySecretOpen_c v = co_await MySecretBox::to()->openValue(std::move(stored), std::move(purpose));
    if (!v.readable())
        co_return std::nullopt;
    co_return v.text;
}

// The purpose binds a sealed value to its row, record and field. For connection 7 the password is
// "SingletionEntityDB/1140000/7/passwd" in the list row and "WebdavEntityDB/7/passwd" in its own
// row, so the two copies are not interchangeable. Sealing and opening must build the same text;
// both take the id from the record itself.
QString purposeOf(const QString &where, qint64 id, const char *field)
{
    return QStringLiteral("%1/%2/%3").arg(where).arg(id).arg(QLatin1String(field));
}

// The record with its user name and password sealed; fields that cannot be sealed are left
// empty (nothing secret is written in clear).
QCoro::Task<WebdavEntity_c> sealed(WebdavEntity_c w, QString where)
{
    w.username = (co_await sealCredential(w.username, purposeOf(where, w.id, "username"))).value_or(QString());
    w.passwd = (co_await sealCredential(w.passwd, purposeOf(where, w.id, "passwd"))).value_or(QString());
    co_return w;
}

// The inverse of sealed, and it needs the same `where`. A field that cannot be opened comes out
// empty, so the caller cannot tell it from a credential that was never set. The link is not
// touched, as it is stored unsealed.
QCoro::Task<WebdavEntity_c> opened(WebdavEntity_c w, QString where)
{
    w.username = (co_await openCredential(w.username, purposeOf(where, w.id, "username"))).value_or(QString());
    w.passwd = (co_await openCredential(w.passwd, purposeOf(where, w.id, "passwd"))).value_or(QString());
    co_return w;
}

const QString kListRow = QStringLiteral("SingletionEntityDB/1140000");
const QString kItemRow = QStringLiteral("WebdavEntityDB");

QCoro::Task<> writeItemRow(WebdavEntity_c w, qint64 id)
{
    // The record comes by value because this write runs detached, after the caller has gone on
    // with its own copy. Sealing works on the moved copy, so the caller's credentials stay plain.
    const WebdavEntity_c stored = co_await sealed(std::move(w), kItemRow);
    WebdavEntityDB row = co_await WebdavEntityDB::syncGetDB(stored.toString(), id, stored.lasted_time, &db()->webdav.get());
    co_await db()->webdav->sets(row);
}

// --- the RSA-enciphered fields of one connection ------------------------------------------------

// One field's plain text; nothing when it does not decipher.
std::optional<QString> decipher(const QString &hex, const MyRsaKey_c *key, QString *error)
{
    // fromHex skips characters that are not hex digits instead of failing, so the text is checked
    // first. Whole pairs are required: "4a6f" passes and gives two bytes, while "4a6" is refused.
    static const QRegularExpression hexDigits(QStringLiteral("^(?:[0-9a-fA-F]{2})+$"));
    if (!key) {
        *error = QStringLiteral("no RSA key is configured");
        return std::nullopt;
    }
    if (!hexDigits.match(hex).hasMatch()) {
        *error = QStringLiteral("not hexadecimal");
        return std::nullopt;
    }
    const std::optional<QByteArray> plain = key->decrypt(QByteArray::fromHex(hex.toLatin1()), error);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);   // malformed sequences become U+FFFD
}

// Deciphers link, user name and password in place; false when a field stayed as received.
bool decipherFields(WebdavEntity_c &w)
{
    // Stays true for a connection whose three fields are all empty: with nothing to decipher,
    // nothing was left as received.
    bool all = true;
    QString keyError;
    const QByteArray pem = WebdavStore::rsaKeyPem();
    const std::shared_ptr<MyRsaKey_c> key = pem.isEmpty() ? nullptr : MyRsaKey_c::fromPem(pem, &keyError);
    // The pairs hold pointers into w, so assigning through `field` changes the record itself. Each
    // field stands alone: when the password fails, the link and user name are still deciphered and
    // the result is false.
    for (auto [field, name] : {std::pair{&w.link, "link"}, std::pair{&w.username, "username"}, std::pair{&w.passwd, "passwd"}}) {
        if (field->isEmpty())
            continue;
        QString error = keyError;
        if (std::optional<QString> plain = decipher(*field, key.get(), &error)) {
            *field = *plain;
            continue;
        }
        // The field stays as received. Its text is the service's cipher of a credential: the
        // log names the field and its length only.
        all = false;
        WebdavStore::mylog().severe(MyLogItem(QStringLiteral("RSA解密错误"),
                                              QStringList{QStringLiteral("%1 (%2 characters): %3")
                                                              .arg(QLatin1String(name))
                                                              .arg(field->size())
                                                              .arg(error)}));
    }
    return all;
}

} // namespace

WebdavStore *WebdavStore::to() { return GlobalStore::webdav_s(); }

const MyLogger &WebdavStore::mylog()
{
    // Built on the first call. Being static, it also serves the free functions above, which have
    // no store at hand.
    static const MyLogger logger(QStringLiteral("WebdavStore"));
    return logger;
}

// These patterns are function-local statics: each is built once, on first use, and the returned
// reference stays valid afterwards. Only the name has a lower bound of 1; the other fields may be
// left empty.
const MyInputPattern_c &WebdavStore::reg_name()
{
    static const MyInputPattern_c p = MyInputPattern_c::lengths(1, 2000);
    return p;
}
const MyInputPattern_c &WebdavStore::reg_depict()
{
    static const MyInputPattern_c p = MyInputPattern_c::lengths(0, 2000);
    return p;
}
const MyInputPattern_c &WebdavStore::reg_link()
{
    static const MyInputPattern_c p = MyInputPattern_c::lengths(0, 5000);
    return p;
}
const MyInputPattern_c &WebdavStore::reg_username()
{
    static const MyInputPattern_c p = MyInputPattern_c::lengths(0, 1000);
    return p;
}
const MyInputPattern_c &WebdavStore::reg_passwd()
{
    static const MyInputPattern_c p = MyInputPattern_c::lengths(0, 1000);
    return p;
}
const MyInputPattern_c &WebdavStore::reg_pem()
{
    static const MyInputPattern_c p = MyInputPattern_c::lengths(0, 5000);
    return p;
}

QByteArray WebdavStore::rsaKeyPem()
{
    // Read anew on every call, so another key file takes effect with the next fetched connection.
    // A non-empty environment variable wins over the build setting.
    QString path = qEnvironmentVariable("TESSELO_WEBDAV_KEY_FILE");
    if (path.isEmpty())
        path = QStringLiteral(TESSELO_WEBDAV_KEY_FILE);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        mylog().severe(MyLogItem(QStringLiteral("RSA解密错误"), QStringList{QStringLiteral("cannot read the key file"), path}));
        return {};
    }
    // Reads at most 65536 bytes, so a wrongly chosen large file is not loaded whole.
    return file.read(64 * 1024);
}

QCoro::Task<> WebdavStore::initDo()
{
    baseInitDo(false);
    QPointer<WebdavStore> self(this);
    const std::optional<QString> stored = co_await GlobalStore::settingValue(rowLoadFilelistWhenFirstPlay);
    if (!self)
        co_return;
    // An absent row compares unequal to "true", so it leaves the default of false just as any
    // other text does.
    if (stored == QStringLiteral("true"))
        m_loadFilelistWhenFirstPlay = true;
    baseInitDo(true);
    update();
}

// Stores the list before it signals, so slots that read list_my see the new one. The signal is
// sent even when the new list equals the old.
void WebdavStore::set_list_my(QList<WebdavEntity_c> list)
{
    m_listMy = std::move(list);
    emit listMyChanged();
}

QCoro::Task<> WebdavStore::signIn_todo(bool isInitApp)
{
    QPointer<WebdavStore> self(this);
    // The result is ignored on purpose: without a usable cached list the service is still asked
    // below.
    co_await load_createListInfo(MyLoadPlain_e::OnlyCache);
    if (!self)
        co_return;
    // The registry is asked first, so the setting store is only reached when it is registered. The
    // offline option matters only at start-up: a later sign-in with it on still fetches from the
    // service.
    const bool offline = MyStoreRegistry::has<SettingStore>() && GlobalStore::setting_s()->offlineInitApp();
    if (isInitApp && offline)
        co_return;
    detach(load_createListInfo(MyLoadPlain_e::OnlyNet), QStringLiteral("load_createListInfo"));
}

void WebdavStore::signOut_todo() { set_list_my({}); }

QCoro::Task<bool> WebdavStore::load_createListInfo(MyLoadPlain_e loadPlain)
{
    if (!MyStoreRegistry::has<UserStore>() || !GlobalStore::user_s()->isLogin())
        co_return false;
    QPointer<WebdavStore> self(this);
    QList<WebdavEntity_c> loaded;
    // Both loaders fill the same local list, and the plan decides which of them run. list_my
    // changes only after success, so a failed load leaves the old connections in place.
    QCoro::Task<bool> load = MyLoadPlain_c::inline_load([&]() { return listByCache(&loaded); },
                                                        [&](MyObj_c<bool> *unreachable) { return listByNet(unreachable, &loaded); },
                                                        loadPlain);
    const bool ok = co_await std::move(load);
    if (ok && self)
        set_list_my(std::move(loaded));
    co_return ok;
}

// Lists written one after another come to the row in that order: a write whose sealing ends
// after a later write began gives way to it (sealing may wait for the keyring).
QCoro::Task<> WebdavStore::writeListRow(QList<WebdavEntity_c> list)
{
    QPointer<WebdavStore> self(this);
    // Suppose write A takes generation 1 and waits in sealing while write B takes 2. When A
    // resumes, 1 no longer equals 2, so it skips the row and B's list stands.
    const quint64 generation = ++m_listRowGeneration;
    // Raised before the first suspension. QCoro tasks start at once, so isCachingList is already
    // true when listByNet goes on after detaching this write.
    ++m_listRowWrites;
    for (WebdavEntity_c &w : list)
        w = co_await sealed(std::move(w), kListRow);
    if (self && generation == m_listRowGeneration) {
        SingletionEntityDB row = co_await SingletionEntityDB::syncGetDB(dumpJson(WebdavEntity_c::listToJson(list)),
                                                                        WebdavStore::rowListMy, &db()->singletion.get());
        co_await db()->singletion->sets(row);
    }
    // Also lowered when the write gave way to a later one; otherwise isCachingList would stay true
    // for good.
    if (self)
        --m_listRowWrites;
}

QCoro::Task<bool> WebdavStore::listByNet(MyObj_c<bool> *unreachable, QList<WebdavEntity_c> *out)
{
    const QString path = QStringLiteral("/api/webdav/get/create/webdav");
    MyNetGetOpt opt{.errTipObj = tipTable({{5000, QStringLiteral("加载创建的连接失败")}})};
    const MyResponse_c env = MyResponse_c::fromResp(co_await MyNet_c::to()->myGet(path, true, std::move(opt)));
    if (!env.isSuccess()) {
        markUnreachable(unreachable, env);
        co_return false;
    }
    // An empty list is an answer too: the user removed the last connection.
    QString error;
    std::optional<QList<WebdavEntity_c>> list = WebdavEntity_c::listFromJson(env.data, &error);
    if (!list) {
        mylog().severe(MyLogItem(QStringLiteral("Json解析错误"), QStringList{error, env.toMaskedString()}));
        co_return false;
    }
    // Has to come before the move below, since it copies the list. The records are passed on as
    // the service sent them: only itemByNet deciphers fields.
    detach(writeListRow(*list), QStringLiteral("cache the WebDAV connections"));
    *out = std::move(*list);
    co_return true;
}

QCoro::Task<bool> WebdavStore::listByCache(QList<WebdavEntity_c> *out)
{
    const QList<std::optional<SingletionEntityDB>> rows = co_await db()->singletion->gets(rowListMy);
    // value(0) gives an empty optional when the result list is empty, so no separate size check is
    // needed.
    const std::optional<SingletionEntityDB> &row = rows.value(0);
    if (!row || !row->info.data || row->info.data->isEmpty())
        co_return false;
    QString error;
    std::optional<QList<WebdavEntity_c>> list;
    // Text that is not JSON ends in the catch with `list` still empty, and JSON of the wrong shape
    // gives no list either; both reach the one check below. An empty array is a valid result and
    // loads as no connections.
    try {
        list = WebdavEntity_c::listFromJson(myjson::parse(myjson::view(row->info.data->toUtf8())), &error);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!list) {
        mylog().severe(MyLogItem(QStringLiteral("Json解析错误"), QStringList{error, QStringLiteral("setting row 1140000")}));
        co_return false;
    }
    for (WebdavEntity_c &w : *list)
        w = co_await opened(std::move(w), kListRow);
    detach(db()->singletion->addUses({rowListMy}), QStringLiteral("count a use of row 1140000"));
    *out = std::move(*list);
    co_return true;
}

QCoro::Task<std::optional<WebdavEntity_c>> WebdavStore::get_webdavItem(qint64 id)
{
    // A remembered record is returned without asking the service, so an edit made there shows up
    // only after clearCache.
    if (const auto it = m_webdavItemMap.constFind(id); it != m_webdavItemMap.cend())
        co_return *it;
    QPointer<WebdavStore> self(this);
    const std::optional<WebdavEntity_c> w = co_await load_webdavItem(id);
    // Failures are not remembered, so the next call for this id tries again.
    if (w && self)
        m_webdavItemMap.insert(id, *w);
    co_return w;
}

QCoro::Task<std::optional<WebdavEntity_c>> WebdavStore::load_webdavItem(qint64 id)
{
    QPointer<WebdavStore> self(this);
    QCoro::Task<std::optional<WebdavEntity_c>> load = MyLoadPlain_c::inline_loadValue<WebdavEntity_c>(
        [self, id]() -> QCoro::Task<std::optional<WebdavEntity_c>> {
            if (!self)
                co_return std::nullopt;
            // The captures live in the lambda object, not in the coroutine's frame. They are read
            // here only before the first suspension; code added after a co_await should not use
            // them.
            co_return co_await self->itemByCache(id);
        },
        [self, id](MyObj_c<bool> *unreachable) -> QCoro::Task<std::optional<WebdavEntity_c>> {
            if (!self)
                co_return std::nullopt;
            co_return co_await self->itemByNet(id, unreachable);
        },
        MyLoadPlain_e::NetOrCache);
    co_return co_await std::move(load);
}

QCoro::Task<std::optional<WebdavEntity_c>> WebdavStore::load_webdavItemToEdit(qint64 id)
{
    bool deciphered = false;
    std::optional<WebdavEntity_c> w = co_await itemByNet(id, nullptr, &deciphered);
    // The toast is for a record that arrived but did not fully decipher. When w is empty the
    // request itself failed, and no second message is shown.
    if (w && !deciphered) {
        MyPopup::showSWinToast(QStringLiteral("连接信息解密失败，无法修改"));
        co_return std::nullopt;
    }
    co_return w;
}

QCoro::Task<std::optional<WebdavEntity_c>> WebdavStore::itemByNet(qint64 id, MyObj_c<bool> *unreachable, bool *deciphered)
{
    MyNetGetOpt opt{.errTipObj = tipTable({{4010, QStringLiteral("缺少连接ID")},
                                           {4011, QStringLiteral("连接获取失败")},
                                           {4012, QStringLiteral("该连接已被删除")},
                                           {4014, QStringLiteral("该连接已被锁定")},
                                           {5000, QStringLiteral("连接获取失败")}}),
                    .queryParameters = {{QStringLiteral("id"), QString::number(id)}}};
    const MyResponse_c env = MyResponse_c::fromResp(co_await MyNet_c::to()->myGet(QStringLiteral("/api/webdav/get/webdav"), true,
                                                                                  std::move(opt)));
    // A success without data counts as a failure too, since there would be no record to read.
    if (!env.isSuccess({.checkDataNotEmpty = true})) {
        markUnreachable(unreachable, env);
        co_return std::nullopt;
    }
    WebdavEntity_c w;
    try {
        // Thrown into the catch below, so a value of the wrong type and a bad field share one log
        // entry and one exit.
        if (!env.data.is_object())
            throw MyJsonTypeError(std::string("expected an object, got ") + env.data.type_name());
        w = WebdavEntity_c::fromJson(env.data);
    } catch (const std::exception &e) {
        mylog().severe(MyLogItem(QStringLiteral("json 解析错误"), QStringList{QString::fromUtf8(e.what()), env.toMaskedString()}));
        co_return std::nullopt;
    }
    // A field that fails does not fail the fetch: the record is still cached and returned. Only a
    // caller that passes `deciphered` learns of it.
    const bool plain = decipherFields(w);
    if (deciphered)
        *deciphered = plain;
    detach(writeItemRow(w, id), QStringLiteral("cache WebDAV connection %1").arg(id));
    co_return w;
}

QCoro::Task<std::optional<WebdavEntity_c>> WebdavStore::itemByCache(qint64 id)
{
    const QList<std::optional<WebdavEntityDB>> rows = co_await db()->webdav->gets(id);
    const std::optional<WebdavEntityDB> &row = rows.value(0);
    if (!row || !row->info.data || row->info.data->isEmpty())
        co_return std::nullopt;
    // No RSA step is needed here: itemByNet deciphers before it caches, so only the sealing has to
    // be undone.
    WebdavEntity_c w = co_await opened(WebdavEntity_c::fromJsonStr(*row->info.data), kItemRow);
    detach(db()->webdav->addUses({id}), QStringLiteral("count a use of WebDAV connection %1").arg(id));
    co_return w;
}

// Sends no id, because the connection does not exist yet. Like the other two posts it leaves
// list_my and the maps alone; the caller has to load again to see the result.
QCoro::Task<bool> WebdavStore::post_addCreate(WebdavEntity_c w)
{
    MyNetPostOpt opt{.contentType = QStringLiteral("application/json"),
                     .errTipObj = tipTable({{4010, QStringLiteral("所需的输入信息不足")},
                                            {4011, QStringLiteral("输入信息格式错误")},
                                            {5000, QStringLiteral("添加连接失败")}}),
                     .queryParameters = {{QStringLiteral("access"), QString::number(w.access)},
                                         {QStringLiteral("name"), w.name},
                                         {QStringLiteral("depict"), w.depict},
                                         {QStringLiteral("link"), w.link},
                                         {QStringLiteral("username"), w.username},
                                         {QStringLiteral("passwd"), w.passwd},
                                         {QStringLiteral("pem"), w.selfSignedCertPEM},
                                         {QStringLiteral("appinfo"), w.appinfo.toString()}}};
    const MyNetResp resp = co_await MyNet_c::to()->myPost(QStringLiteral("/api/webdav/add/create/webdav"), std::move(opt));
    co_return MyResponse_c::fromResp(resp).isSuccess();
}

QCoro::Task<bool> WebdavStore::post_setWebdav(WebdavEntity_c w)
{
    // Every field is sent, changed or not, so w must be a complete record with plain credentials,
    // as load_webdavItemToEdit gives it. Numbers travel as decimal text: id 7 becomes "7".
    ordered_json form = ordered_json::object();
    form["id"] = toStd(QString::number(w.id));
    form["access"] = toStd(QString::number(w.access));
    form["name"] = toStd(w.name);
    form["depict"] = toStd(w.depict);
    form["link"] = toStd(w.link);
    form["username"] = toStd(w.username);
    form["passwd"] = toStd(w.passwd);
    form["pem"] = toStd(w.selfSignedCertPEM);
    form["appinfo"] = toStd(w.appinfo.toString());
    MyNetPostOpt opt{.data = std::move(form),
                     .errTipObj = tipTable({{4010, QStringLiteral("缺少希望修改的连接ID")},
                                            {4001, QStringLiteral("没有权限修改该连接信息")}})};
    const MyNetResp resp = co_await MyNet_c::to()->myPost(QStringLiteral("/api/webdav/set/webdav"), std::move(opt));
    co_return MyResponse_c::fromResp(resp).isSuccess();
}

// Only the id is used; the rest of the record is ignored.
QCoro::Task<bool> WebdavStore::post_removeCreate(WebdavEntity_c w)
{
    MyNetPostOpt opt{.errTipObj = tipTable({{4010, QStringLiteral("缺少希望删除的连接ID")},
                                            {4011, QStringLiteral("输入信息格式错误")},
                                            {4001, QStringLiteral("没有权限删除该连接")}}),
                     .queryParameters = {{QStringLiteral("id"), QString::number(w.id)}}};
    const MyNetResp resp = co_await MyNet_c::to()->myPost(QStringLiteral("/api/webdav/remove/create/webdav"), std::move(opt));
    co_return MyResponse_c::fromResp(resp).isSuccess();
}

void WebdavStore::clearCache()
{
    // Clients are built from remembered records, so both maps go together: dropping the clients
    // alone would rebuild them from the old records. list_my and the database rows stay.
    m_clientMap.clear();
    m_webdavItemMap.clear();
    m_firstPlayLoadedMap.clear();
}
