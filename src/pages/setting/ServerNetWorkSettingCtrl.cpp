/*
 * Edits, tests and stores the service address with its three headers. The four text holders are
 * the shared state: derive() rewrites them from the base address, check() sends them to the server
 * in question, and save() copies them into the global MyUrl_e values. The three steps are
 * independent calls, so check() and save() take the fields as they stand, whether or not derive()
 * ran before.
 */
#include "ServerNetWorkSettingCtrl.h"

#include "GlobalStore.h"
#include "MyGlobalUtil_c.h"
#include "MyLogger.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "MyUrl_e.h"
#include "UserStore.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace {

const MyLogger &mylog()
{
    static const MyLogger logger(QStringLiteral("ServerNetWorkSetting"));
    return logger;
}

// Gives nothing for a code without a text, which lets check() leave the status as it is.
std::optional<QString> statusTextOf(qint64 code)
{
    switch (code) {
    case 200: return QStringLiteral("服务器正常可用");
    case 400: return QStringLiteral("服务器不可工作");
    case 401: return QStringLiteral("服务器忙碌");
    case 402: return QStringLiteral("服务器正在更新");
    case 500: return QStringLiteral("服务器异常");
    default: return std::nullopt;
    }
}

} // namespace

ServerNetWorkSettingCtrl::ServerNetWorkSettingCtrl(QObject *parent)
    : QObject(parent)
    , prefix(MyUrl_e::myUrl_prefix)
    , referer(MyUrl_e::myUrl_referer)
    , origin(MyUrl_e::myUrl_origin)
    , host(MyUrl_e::myUrl_host)
{
    // Children, so that the views never take them for their own.
    for (MyTextHolder *holder : {&prefix, &referer, &origin, &host})
        holder->setParent(this);
}

// Works on a copy and writes no holder until the rule has matched, so a refused address leaves the
// fields untouched. Empty input becomes "/" and is refused, as is "abc", which becomes "abc/" and
// lacks a scheme.
bool ServerNetWorkSettingCtrl::derive()
{
    QString address = prefix.text();
    address.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!address.endsWith(u'/'))
        address += u'/';
    static const QRegularExpression rule(addressRule());
    if (!rule.match(address).hasMatch()) {
        MyPopup::showSWinToast(QStringLiteral("BaseUrl不符合要求"));
        return false;
    }
    prefix.setText(address);
    // If no origin can be taken from the address, Referer and Origin keep their text while the
    // base address has already changed. Host is handled separately in the same way.
    if (const std::optional<QString> o = getUrlOrigin(address)) {
        referer.setText(*o + u'/');
        origin.setText(*o);
    }
    if (const std::optional<QString> h = getUrlHost(address))
        host.setText(*h);
    return true;
}

QCoro::Task<> ServerNetWorkSettingCtrl::check()
{
    QPointer<ServerNetWorkSettingCtrl> self(this);
    // The address and headers are copied before the suspension, so typing during the wait changes
    // neither the request nor the comparison after it.
    const QString address = prefix.text();
    const MyHeaderMap headers{{QStringLiteral("Referer"), referer.text()},
                              {QStringLiteral("Origin"), origin.text()},
                              {QStringLiteral("Host"), host.text()}};
    m_testedAddress = address;
    m_statusText = QStringLiteral("正在检测中...");
    emit statusChanged();
    // Started in a statement of its own: g++ 12 destroys argument copies inside co_await twice.
    QCoro::Task<qint64> asking = GlobalStore::global_s()->getServerAvailable(headers, address);
    const qint64 code = co_await std::move(asking);
    // A later check with another address has started: its answer is the one to show.
    if (!self || m_testedAddress != address)
        co_return;
    // The code is kept even when it has no text. A 503, for example, is stored here while the
    // status line still shows the check as running.
    m_lastStatusCode = code;
    if (const std::optional<QString> text = statusTextOf(code)) {
        m_statusText = *text;
        emit statusChanged();
    }
}

MyQmlTask ServerNetWorkSettingCtrl::checkTask()
{
    // The pointer is passed as a parameter and not captured. Parameters are stored in the
    // coroutine frame, while captures would die with the temporary lambda as soon as this function
    // returns.
    return [](QPointer<ServerNetWorkSettingCtrl> self) -> QCoro::Task<QVariant> {
        if (self)
            co_await self->check();
        co_return QVariant();
    }(this);
}

bool ServerNetWorkSettingCtrl::save()
{
    // Judged and acted on before the assignments below, so the sign-out starts while the MyUrl_e
    // values are still the old ones.
    const bool otherOrigin = !MyUrl_e::isServiceOrigin(QUrl(prefix.text()));
    if (otherOrigin) {
        mylog().info(MyLogItem(QStringLiteral("service address"), QStringList{QStringLiteral("another origin: signed out")}));
        // Signed in, the user hears of it as of any sign-out; otherwise what is left is cleared quietly.
        if (GlobalStore::user_s()->isLogin())
            GlobalStore::user_s()->signOut();
        else
            GlobalStore::user_s()->signOut_todo();
    }
    MyUrl_e::myUrl_prefix = prefix.text();
    MyUrl_e::myUrl_referer = referer.text();
    MyUrl_e::myUrl_origin = origin.text();
    MyUrl_e::myUrl_host = host.text();
    // The new values are in effect in memory from here on. The write to storage goes on by itself,
    // and save() returns without its result.
    myDetach(MyUrl_e::save_myServer(), QStringLiteral("save_myServer"), mylog());
    return otherOrigin;
}
