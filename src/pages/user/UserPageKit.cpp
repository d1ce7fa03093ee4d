/*
 * Drives the e-mail code countdown, lets one form action run at a time, and offers small helpers
 * for toasts, web addresses and reloading the user. Both classes set their flag before they await,
 * so a second call in the meantime is turned away, and check a QPointer afterwards because their
 * object may be destroyed while suspended. The countdown goes from request() through tick() back
 * to allowed.
 */
#include "UserPageKit.h"

#include "GlobalStore.h"
#include "MyLogger.h"
#include "MyPopup.h"
#include "MyTask.h"
#include "UserRules.h"
#include "UserStore.h"

#include <QDesktopServices>
#include <QUrl>

MyEmailCodeCountdown::MyEmailCodeCountdown(QObject *parent)
    : QObject(parent)
{
}

QString MyEmailCodeCountdown::text() const
{
    return m_allowed ? QStringLiteral("获取验证码") : QString::number(m_count) + QStringLiteral(" 秒");
}

void MyEmailCodeCountdown::set(bool allowed, int count)
{
    if (m_allowed == allowed && m_count == count)
        return;
    m_allowed = allowed;
    m_count = count;
    emit changed();
}

QCoro::Task<> MyEmailCodeCountdown::request(QString email, Load load)
{
    if (!UserRules::reg_email.hasMatch(email)) {
        MyPopup::showSWinToast(QStringLiteral("邮箱格式不正确"));
        co_return;
    }
    // Comes after the address check, so a malformed address gets its toast even while a countdown
    // runs.
    if (!m_allowed)
        co_return;
    QPointer<MyEmailCodeCountdown> self(this);
    set(false, m_count);
    const std::optional<qint64> seconds = co_await load(email);
    if (!self)
        co_return;   // the page went meanwhile
    if (!seconds) {
        set(true, m_count);
        co_return;
    }
    set(false, int(std::clamp<qint64>(*seconds, -1, 3600 * 24)));
    delete m_timer;
    m_timer = nullptr;
    m_counting = true;
    if (tickMs > 0) {
        m_timer = new QTimer(this);
        m_timer->setInterval(tickMs);
        connect(m_timer, &QTimer::timeout, this, &MyEmailCodeCountdown::tick);
        m_timer->start();
    }
}

void MyEmailCodeCountdown::tick()
{
    if (m_allowed || !m_counting)
        return;
    // The last count shown is 1: a tick at 2 sets 1 and returns, a tick at 1 ends the countdown
    // with count 0. A starting count of 0 or -1 also ends at its first tick.
    if (m_count - 1 >= 1) {
        set(false, m_count - 1);
        return;
    }
    m_counting = false;
    delete m_timer;
    m_timer = nullptr;
    set(true, m_count - 1);
}

QCoro::Task<bool> MyBusyFlag::run(std::function<QCoro::Task<>()> action)
{
    if (m_busy)
        co_return false;
    QPointer<MyBusyFlag> self(this);
    m_busy = true;
    emit busyChanged();
    co_await action();
    // The action did run, so the answer is true, but the members are gone and must not be touched.
    if (!self)
        co_return true;
    m_busy = false;
    emit busyChanged();
    co_return true;
}

bool UserPageKit::check(bool ok, const QString &toast)
{
    if (!ok)
        MyPopup::showSWinToast(toast);
    return ok;
}

void UserPageKit::openUrl(const QString &url)
{
    const QUrl address(url);
    // QUrl gives the scheme in lower case, so an address typed with "HTTPS" passes too.
    if (!address.isValid() || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http"))) {
        MyLogger::_instance().warning(MyLogItem(QStringLiteral("openUrl"), QStringList{QStringLiteral("not a web address"), url}));
        return;
    }
    QDesktopServices::openUrl(address);
}

void UserPageKit::reloadUserInfo(bool showSnackBar)
{
    myDetach(GlobalStore::user_s()->getUserInfo(MyLoadPlain_e::NetOrCache, showSnackBar), QStringLiteral("getUserInfo"),
             UserStore::mylog());
}
