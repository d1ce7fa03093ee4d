#pragma once

#include "MyQmlTask.h"
#include "MyTextHolder.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The e-mail code button of the account pages: while a code may be asked for (`allowed`) it
// reads "获取验证码"; after a request it counts the seconds the service named down to 1, once a
// second, and then allows the next request. A failed request allows the next one at once. The
// countdown belongs to its page: it stops when the page goes (the object goes with it).
//
// tickMs is the length of a tick (1000); 0 runs no timer, and a test ticks by hand (tick()).
class MyEmailCodeCountdown : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a page's countdown")
    Q_PROPERTY(bool allowed READ allowed NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // The button's text: "获取验证码", or the count and " 秒".
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    using Load = std::function<QCoro::Task<std::optional<qint64>>(QString email)>;
    static inline int tickMs = 1000;

    explicit MyEmailCodeCountdown(QObject *parent = nullptr);

    bool allowed() const { return m_allowed; }
    int count() const { return m_count; }
    QString text() const;
    // A countdown runs (its timer, or a test's ticks).
    bool ticking() const { return m_counting; }

    // The request of the code button (the steps of its page): an address that is not one shows
    // "邮箱格式不正确"; while a request or its countdown runs nothing happens; a number of
    // seconds from `load` starts the countdown from it.
    QCoro::Task<> request(QString email, Load load);
    // One second passed.
    Q_INVOKABLE void tick();

signals:
    void changed();

private:
    void set(bool allowed, int count);

    bool m_allowed = true;
    int m_count = 60;
    bool m_counting = false;
    QTimer *m_timer = nullptr;   // the periodic timer while counting
};

// One submission at a time: run() starts the action unless one runs (`busy`), Enter keys and
// the form's button alike. The action's own result (close the page …) is its own business.
class MyBusyFlag : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using QObject::QObject;
    bool busy() const { return m_busy; }
    // Runs the action unless one runs; true when it ran.
    QCoro::Task<bool> run(std::function<QCoro::Task<>()> action);

signals:
    void busyChanged();

private:
    bool m_busy = false;
};

// What the account pages share: the toast of the first failed check, and how they end.
namespace UserPageKit {
// Shows the toast and gives false when the text fails the rule.
bool check(bool ok, const QString &toast);
// The address of a build setting opened in the system's browser.
void openUrl(const QString &url);
// Starts loading the signed-in user's record (UserStore::getUserInfo) without waiting for it.
void reloadUserInfo(bool showSnackBar);
} // namespace UserPageKit
