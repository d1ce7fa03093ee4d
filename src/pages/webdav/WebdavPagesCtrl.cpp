/*
 * Backs the WebDAV connection list and the form that adds or edits a connection. The list shows
 * its own copy of the store's list_my: changes go to the service, the store reloads, and
 * showListMy copies the result back. The form gathers checked texts into m_webdav and posts that
 * record. Both run coroutines that may outlast their page, so those that touch the controller
 * after a wait test a QPointer first. The store is looked up anew for each operation.
 */
#include "WebdavPagesCtrl.h"

#include "GlobalStore.h"
#include "MyPopup.h"
#include "MyRoute.h"
#include "MyTask.h"
#include "UserStore.h"
#include "WebdavStore.h"

#include <QCoroTimer>
#include <QJSEngine>
#include <QPointer>

#ifndef TESSELO_WEBDAV_HELP_URL
#define TESSELO_WEBDAV_HELP_URL "https://tesselo.app/help/webdav.html"
#endif

namespace {

const MyLogger &mylog() { return WebdavStore::mylog(); }
// Null while no WebdavStore is registered, so callers test the result before using it.
WebdavStore *webdavStore() { return MyStoreRegistry::has<WebdavStore>() ? WebdavStore::to() : nullptr; }

} // namespace

// ---- WebdavListCtrl

WebdavListCtrl::WebdavListCtrl(QObject *parent)
    : MyListWidgetCtrl<WebdavEntity_c>(nullptr, Options{.enableCheck = true, .enableDrop = false}, parent)
{
    // The base is constructed before m_ownStore exists, so it gets nullptr there and the real
    // store here.
    setStoreObject(&m_ownStore);
    if (WebdavStore *s = webdavStore()) {
        connect(s, &WebdavStore::listMyChanged, this, &WebdavListCtrl::showListMy);
        // The signal reports later changes only; what the store already holds has to be copied
        // once by hand.
        showListMy();
    }
    if (MyStoreRegistry::has<UserStore>())
        connect(GlobalStore::user_s(), &MyStore::updated, this, &WebdavListCtrl::signedInChanged);
}

void WebdavListCtrl::showListMy()
{
    if (WebdavStore *s = webdavStore())
        m_ownStore.update_list(s->list_my());
}

void WebdavListCtrl::setItemTapHook(const QJSValue &hook)
{
    // Once isInited() is true the hook is fixed: a later write is dropped and optionsChanged is
    // not emitted.
    if (isInited())
        return;
    m_itemTap = hook;
    emit optionsChanged();
}

bool WebdavListCtrl::signedIn() const { return MyStoreRegistry::has<UserStore>() && GlobalStore::user_s()->isLogin(); }

WebdavListCtrl::ItemFn WebdavListCtrl::onItemTapFun()
{
    return [this](const WebdavEntity_c &w, int index) {
        if (m_itemTap.isCallable()) {
            // Called through a local copy, which keeps the script function referenced even if the
            // controller goes away during the call.
            QJSValue hook = m_itemTap;
            QJSEngine *engine = qjsEngine(this);
            // Converting the record needs the engine; without one the hook gets undefined as its
            // first argument and still gets the index.
            hook.call(QJSValueList{engine ? engine->toScriptValue(w) : QJSValue(), QJSValue(index)});
            return;
        }
        myDetach(MyRoute_c::toNamed(QStringLiteral("/webdav/folders"), QVariant::fromValue(w)), QStringLiteral("/webdav/folders"),
                 mylog());
    };
}

std::optional<MyListEvent_c<WebdavListCtrl::AsyncFn>> WebdavListCtrl::onReflushFun()
{
    QPointer<WebdavListCtrl> self(this);
    return MyListEvent_c<AsyncFn>{MyListEventState_e::Enable, [self]() -> QCoro::Task<bool> {
                                      WebdavStore *s = webdavStore();
                                      if (!s)
                                          co_return false;
                                      s->clearCache();
                                      const bool ok = co_await s->load_createListInfo(MyLoadPlain_e::NetOrCache);
                                      // A failed load leaves the rows as they were. The result is
                                      // still reported when the controller has gone meanwhile.
                                      if (ok && self)
                                          self->showListMy();
                                      co_return ok;
                                  }};
}

WebdavListCtrl::CtrlBtn<WebdavListCtrl::AsyncFn> WebdavListCtrl::onAddTapFun()
{
    return CtrlBtn<AsyncFn>::shown([this]() { return addTask(); });
}

WebdavListCtrl::TipFn WebdavListCtrl::onRemoveDoItemTipFun()
{
    return [](const WebdavEntity_c &w, int) { return w.name; };
}

WebdavListCtrl::CtrlBtn<WebdavListCtrl::RemoveFn> WebdavListCtrl::onRemoveDoFun()
{
    return CtrlBtn<RemoveFn>::shown([this](QList<int> rows) { return removeRows(std::move(rows)); });
}

// Turns row numbers into records before the first co_await, because a store change during the wait
// refills m_ownStore and the numbers would then point at other rows. With three connections and
// rows {2, 0, 5}, 5 is skipped, the records are those of rows 2 and 0, and row 0's is removed
// first.
QCoro::Task<bool> WebdavListCtrl::removeRows(QList<int> rows)
{
    QPointer<WebdavListCtrl> self(this);
    WebdavStore *s = webdavStore();
    if (!s)
        co_return false;
    // The later-ticked first: the ticks in the order they were made, last to first.
    QList<WebdavEntity_c> records;
    for (const int row : rows)
        if (row >= 0 && row < m_ownStore.count())
            records << m_ownStore.at(row);
    for (auto it = records.crbegin(); it != records.crend(); ++it)
        co_await s->post_removeCreate(*it);
    // One reload after the loop is enough: the list is rebuilt from what the service still holds,
    // not from the single removals.
    co_await s->load_createListInfo(MyLoadPlain_e::NetOrCache);
    if (self)
        self->showListMy();
    co_return false;
}

QCoro::Task<bool> WebdavListCtrl::addTask()
{
    QPointer<WebdavListCtrl> self(this);
    // Resumes when the add page closes. An invalid QVariant converts to false, so leaving without
    // an answer counts as nothing added.
    const QVariant result = co_await MyRoute_c::toNamed(QStringLiteral("/webdav/addwebdav"));
    // The pause comes before the result is looked at, so the task ends at least 500 ms after the
    // page closes, whatever the answer.
    co_await QCoro::sleepFor(std::chrono::milliseconds(500));
    if (self && result.toBool())
        self->showListMy();
    co_return result.toBool();
}

QCoro::Task<bool> WebdavListCtrl::editTask(WebdavEntity_c listed)
{
    QPointer<WebdavListCtrl> self(this);
    // The list's record carries the link and the credentials as the service lists them,
    // enciphered: the page is filled from the connection fetched by id, deciphered, or not opened.
    WebdavStore *s = webdavStore();
    if (!s)
        co_return false;
    // Only the id of the listed record is used. The page stays closed if the fetch yields nothing
    // or the list has gone during it.
    const std::optional<WebdavEntity_c> w = co_await s->load_webdavItemToEdit(listed.id);
    if (!w || !self)
        co_return false;
    // Made before the co_await: GCC 12 destroys temporaries of a co_await expression twice.
    const QVariant argument = QVariant::fromValue(*w);
    const QVariant result = co_await MyRoute_c::toNamed(QStringLiteral("/webdav/editwebdav"), argument);
    // No answer from the page means there is no edit to show, so the list is left alone.
    if (!result.isValid() || result.isNull())
        co_return false;
    if (self)
        self->showListMy();
    co_return true;
}

MyQmlTask WebdavListCtrl::addTap() { return addTask(); }

MyQmlTask WebdavListCtrl::editTap(int index)
{
    // An index outside the list gives a default record instead of reading past the end.
    const WebdavEntity_c w = index >= 0 && index < m_ownStore.count() ? m_ownStore.at(index) : WebdavEntity_c();
    return editTask(w);
}

// ---- WebdavFormCtrl

WebdavFormCtrl::WebdavFormCtrl(QObject *parent) : QObject(parent)
{
    m_webdav.access = 0;
    m_webdav.state = 200;
}

void WebdavFormCtrl::setIsEdit(bool edit)
{
    if (m_isEdit == edit)
        return;
    m_isEdit = edit;
    // Applies the edit default only to a record with a negative id. A connection already set with
    // id 7 and access 0 keeps its 0 when isEdit arrives after it.
    if (edit && m_webdav.id < 0)
        m_webdav.access = 200;
    emit recordChanged();
}

void WebdavFormCtrl::setWebdavValue(const QVariant &value)
{
    if (value.canConvert<WebdavEntity_c>()) {
        m_webdav = value.value<WebdavEntity_c>().copyWith();
    } else {
        m_webdav = WebdavEntity_c();
        m_webdav.access = m_isEdit ? 200 : 0;
        m_webdav.state = 200;
    }
    emit recordChanged();
}

void WebdavFormCtrl::setAccess(int access)
{
    // Stopping on an equal value keeps a switch bound both ways from signalling in circles.
    if (m_webdav.access == access)
        return;
    m_webdav.access = access;
    emit recordChanged();
}

QString WebdavFormCtrl::helpUrl() { return QStringLiteral(TESSELO_WEBDAV_HELP_URL); }

QString WebdavFormCtrl::accessTip() const
{
    if (m_webdav.access == 200)
        return QStringLiteral("• 他人也可以访问从这个webdav添加的歌曲\n• 这意味着您愿意公开该webdav的账号和密码");
    if (m_webdav.access == 0)
        return QStringLiteral("• 仅自己可以访问该webdav的歌曲");
    // An access value other than 200 or 0 has no tip.
    return {};
}

void WebdavFormCtrl::checkStatus(const QString &link, const QString &user, const QString &passwd, const QString &pem)
{
    m_checkedLink = link;
    // The checked link also becomes the current one, so the answer is accepted even if setLinkText
    // was never called. If the field then changes from A to B, the answer for A no longer matches
    // and is dropped.
    m_linkNow = link;
    m_statusLine = QStringLiteral("正在检测中...");
    emit statusChanged();
    // The check works on a record of its own; m_webdav changes only on submit.
    WebdavEntity_c w;
    w.link = link;
    w.username = user;
    w.passwd = passwd;
    w.selfSignedCertPEM = pem;
    myDetach(check(w, link), QStringLiteral("检查webdav状态"), mylog());
}

QCoro::Task<> WebdavFormCtrl::check(WebdavEntity_c w, QString link)
{
    QPointer<WebdavFormCtrl> self(this);
    WebdavStore *s = webdavStore();
    // A missing store gives a null client and so shows the same line as a server that can't be
    // reached.
    const MyWebdavClientPtr client = s ? co_await s->getClientByInfo(w, false, true) : MyWebdavClientPtr();
    // An answer for a link the field no longer holds is dropped.
    if (!self || self->m_linkNow != link)
        co_return;
    self->m_statusLine = client ? QStringLiteral("webdav服务器正常可用") : QStringLiteral("无法连通webdav服务器");
    emit self->statusChanged();
}

namespace {

// One row per text: its key in the page's map, the bound it must match, the toast if it doesn't,
// and the record member it fills. firstFailure and submitTask both walk this table, so they agree
// on order and messages.
struct FormField {
    const char *key;
    // A getter, not the pattern itself, so the pattern is fetched when a text is checked and not
    // when the table is set up.
    const MyInputPattern_c &(*pattern)();
    const char *toast;
    QString WebdavEntity_c::*member;
};

// The six fields in the order they are checked.
const FormField kFields[] = {
    {"name", &WebdavStore::reg_name, "连接名称 不符合要求, 限制1 ~ 2000个字符", &WebdavEntity_c::name},
    {"depict", &WebdavStore::reg_depict, "描述 不符合要求, 限制在2000个字符以内", &WebdavEntity_c::depict},
    {"link", &WebdavStore::reg_link, "服务器链接 不符合要求, 限制在5000个字符以内", &WebdavEntity_c::link},
    {"username", &WebdavStore::reg_username, "连接用户名 不符合要求, 限制在1000个字符以内", &WebdavEntity_c::username},
    {"passwd", &WebdavStore::reg_passwd, "连接密码 不符合要求, 限制在1000个字符以内", &WebdavEntity_c::passwd},
    {"pem", &WebdavStore::reg_pem, "自签名证书 不符合要求, 限制在5000个字符以内", &WebdavEntity_c::selfSignedCertPEM},
};

} // namespace

// Checks without touching a record or showing the toast. A key absent from the map is read as an
// empty text, and the field's pattern decides whether that passes.
QString WebdavFormCtrl::firstFailure(const QVariantMap &texts)
{
    for (const FormField &f : kFields)
        if (!f.pattern().hasMatch(texts.value(QString::fromLatin1(f.key)).toString()))
            return QString::fromUtf8(f.toast);
    return {};
}

MyQmlTask WebdavFormCtrl::submit(const QVariantMap &texts) { return submitTask(texts); }

QCoro::Task<bool> WebdavFormCtrl::submitTask(QVariantMap texts)
{
    // One submission at a time, whether from the button or the Enter key.
    if (m_busy)
        co_return false;
    // Each field that passes is taken into the record at once; the first that fails ends it.
    for (const FormField &f : kFields) {
        const QString text = texts.value(QString::fromLatin1(f.key)).toString();
        if (!f.pattern().hasMatch(text)) {
            MyPopup::showSWinToast(QString::fromUtf8(f.toast));
            co_return false;
        }
        // If the link fails, the new name and depict are already in m_webdav, while username,
        // passwd and pem keep their earlier values and nothing is posted.
        m_webdav.*f.member = text;
    }
    WebdavStore *s = webdavStore();
    if (!s)
        co_return false;
    QPointer<WebdavFormCtrl> self(this);
    // Set only after the checks, so a rejected text doesn't block the next try. There is no
    // co_await between the test of m_busy and this line, so a second submit can't slip in between.
    m_busy = true;
    s->clearCache();
    // A copy, so that a change to m_webdav during the wait, such as a flipped access switch,
    // doesn't alter what is being posted.
    const WebdavEntity_c record = m_webdav;
    const bool posted = m_isEdit ? co_await s->post_setWebdav(record) : co_await s->post_addCreate(record);
    if (posted)
        co_await s->load_createListInfo(MyLoadPlain_e::NetOrCache);
    // Released only after the reload, so a second submit is refused until then. The flag is a
    // member and may be written only while the controller lives.
    if (self)
        m_busy = false;
    co_return posted;
}
