#pragma once

#include "MyQmlTask.h"
#include "MyTextHolder.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The service-address page ("/setting/hideSetting/serverNetworkSetting", "自定义服务器"): edits the
// service's base address and the three headers sent with it (MyUrl_e), each in a holder that
// starts from the value in effect when the page opened; nothing changes outside the page until
// save.
//
//   derive: every white-space character removed from the base address, "/" appended when
//     missing; unless it then matches addressRule ("^http[s]?://.*/$") the toast "BaseUrl不符合要求"
//     leaves every field as typed. Otherwise the base address becomes the result, Referer its
//     origin + "/", Origin its origin ("scheme://host:port"), Host its host (with the port).
//   check: asks that server, as typed, whether it works (GlobalStore::getServerAvailable with the
//     three headers); testedAddress shows the address asked, statusText "正在检测中..." until the
//     answer: 200 "服务器正常可用", 400 "服务器不可工作", 401 "服务器忙碌", 402 "服务器正在更新",
//     500 (any failure) "服务器异常", any other code leaves it. An answer whose address is no
//     longer the latest asked is dropped. No token goes to a server of another origin (the
//     service client sends "JwtUser" to the service's own origin alone).
//   save: the four values become the client's (row 1200007, written without waiting). An address
//     of another origin (scheme, host or port) signs the user out first (with the sign-out's toast
//     "已退出登录" when signed in), so that the old server's token and auto-sign-in cookie never
//     reach the new one; the same origin keeps the sign-in.
class ServerNetWorkSettingCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MyTextHolder *prefix READ prefixHolder CONSTANT)
    Q_PROPERTY(MyTextHolder *referer READ refererHolder CONSTANT)
    Q_PROPERTY(MyTextHolder *origin READ originHolder CONSTANT)
    Q_PROPERTY(MyTextHolder *host READ hostHolder CONSTANT)
    Q_PROPERTY(QString addressRule READ addressRule CONSTANT)
    Q_PROPERTY(QString testedAddress READ testedAddress NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)

public:
    explicit ServerNetWorkSettingCtrl(QObject *parent = nullptr);

    MyTextHolder prefix;
    MyTextHolder referer;
    MyTextHolder origin;
    MyTextHolder host;

    MyTextHolder *prefixHolder() { return &prefix; }
    MyTextHolder *refererHolder() { return &referer; }
    MyTextHolder *originHolder() { return &origin; }
    MyTextHolder *hostHolder() { return &host; }
    static QString addressRule() { return QStringLiteral("^http[s]?://.*/$"); }
    QString testedAddress() const { return m_testedAddress; }
    QString statusText() const { return m_statusText; }
    qint64 lastStatusCode() const { return m_lastStatusCode; }

    // True when the fields took the derived values.
    Q_INVOKABLE bool derive();
    QCoro::Task<> check();
    Q_INVOKABLE MyQmlTask checkTask();
    // True when the user was signed out for another origin.
    Q_INVOKABLE bool save();

signals:
    void statusChanged();

private:
    QString m_testedAddress;
    QString m_statusText;
    qint64 m_lastStatusCode = 200;
};
