#pragma once

#include "MyListCtrl.h"
#include "MyQmlTask.h"
#include "WebdavEntity.h"

#include <QJSValue>
#include <QPointer>

template <>
struct MyListItemTraits<WebdavEntity_c> {
    static QVariant item(const WebdavEntity_c &value) { return QVariant::fromValue(value); }
    static QHash<int, QByteArray> roleNames() { return {}; }
    static QVariant data(const WebdavEntity_c &, int) { return {}; }
};
using WebdavListStore = MyListStore<WebdavEntity_c>;

// The list of the user's connections (WebdavList.qml), bound to WebdavStore.list_my: ticks in
// edit mode, no dragging; the row tap opens the connection's folders ("/webdav/folders"), or
// runs `itemTapHook` where a picker gives one.
//
//   add      "/webdav/addwebdav", then 500 ms, then list_my when it answered true
//   edit     "/webdav/editwebdav" with the connection; list_my when it answered
//   refresh  clearCache, then the list by NetOrCache
//   remove   each ticked connection from the service (last ticked first), then one reload;
//            the kit removes no row itself
// Rows in QML: the name, the description when there is one, the tag "公开" (200) or "私有" (0).
class WebdavListCtrl : public MyListWidgetCtrl<WebdavEntity_c> {
    Q_OBJECT
    Q_PROPERTY(QJSValue itemTapHook READ itemTapHook WRITE setItemTapHook NOTIFY optionsChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)

public:
    explicit WebdavListCtrl(QObject *parent = nullptr);

    QJSValue itemTapHook() const { return m_itemTap; }
    void setItemTapHook(const QJSValue &hook);
    bool signedIn() const;

    // The add action (the bar's button and the empty view's "添加连接").
    Q_INVOKABLE MyQmlTask addTap();
    // The row's "edit" button: true when the connection changed.
    Q_INVOKABLE MyQmlTask editTap(int index);
    QCoro::Task<bool> addTask();
    QCoro::Task<bool> editTask(WebdavEntity_c w);
    QCoro::Task<bool> removeRows(QList<int> rows);

signals:
    void signedInChanged();

protected:
    ItemFn onItemTapFun() override;
    std::optional<MyListEvent_c<AsyncFn>> onReflushFun() override;
    CtrlBtn<AsyncFn> onAddTapFun() override;
    TipFn onRemoveDoItemTipFun() override;
    CtrlBtn<RemoveFn> onRemoveDoFun() override;

private:
    void showListMy();

    WebdavListStore m_ownStore;
    QJSValue m_itemTap;
};

// The state of the add page (AddWebdav.qml) and the edit page (EditWebdav.qml): the record,
// its access switch and the status check. The six texts live in the page's holders; `submit`
// checks them in field order, each against its bound (UTF-16 units), the first that fails
// giving its toast, then posts.
class WebdavFormCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEdit READ isEdit WRITE setIsEdit NOTIFY recordChanged)
    Q_PROPERTY(QVariant webdav READ webdavValue WRITE setWebdavValue NOTIFY recordChanged)
    Q_PROPERTY(int access READ access WRITE setAccess NOTIFY recordChanged)
    Q_PROPERTY(QString accessTip READ accessTip NOTIFY recordChanged)
    Q_PROPERTY(QString checkedLink READ checkedLink NOTIFY statusChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusChanged)
    Q_PROPERTY(QString helpUrl READ helpUrl CONSTANT)

public:
    explicit WebdavFormCtrl(QObject *parent = nullptr);

    bool isEdit() const { return m_isEdit; }
    // The edit page's record: a copy of a connection argument; anything else starts a new record
    // with access 200 and state 200. The add page's record has access 0 and state 200.
    void setIsEdit(bool edit);
    QVariant webdavValue() const { return QVariant::fromValue(m_webdav); }
    void setWebdavValue(const QVariant &value);
    int access() const { return int(m_webdav.access); }
    void setAccess(int access);
    QString accessTip() const;
    QString checkedLink() const { return m_checkedLink; }
    QString statusLine() const { return m_statusLine; }
    // The maker's help article on adding a WebDAV connection (a build setting).
    static QString helpUrl();

    // "检查webdav状态": the link checked and "正在检测中..." at once; the answer only while the
    // link field still holds that link.
    Q_INVOKABLE void checkStatus(const QString &link, const QString &user, const QString &passwd, const QString &pem);
    // The link field changed (answers for another link are dropped).
    Q_INVOKABLE void setLinkText(const QString &link) { m_linkNow = link; }
    // The add or edit button: texts {name, depict, link, username, passwd, pem}; true when the
    // service took the connection and the list was reloaded (the page then goes back with true).
    Q_INVOKABLE MyQmlTask submit(const QVariantMap &texts);
    QCoro::Task<bool> submitTask(QVariantMap texts);

    // The toast of the first text outside its bound; "" when all pass.
    static QString firstFailure(const QVariantMap &texts);

signals:
    void recordChanged();
    void statusChanged();

private:
    QCoro::Task<> check(WebdavEntity_c w, QString link);

    bool m_isEdit = false;
    WebdavEntity_c m_webdav;
    QString m_checkedLink;
    QString m_statusLine;
    QString m_linkNow;
    bool m_busy = false;
};
