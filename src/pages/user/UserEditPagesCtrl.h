#pragma once

#include "UserPageKit.h"

// The four account edit pages. Each opening of a route makes a new controller; its checks run in
// order with one toast for the first that fails, and one busy flag serves the Enter keys and
// the page's button. The service's messages are the store's.

// "/user/retrieve": a new password after proving the e-mail address with a code. Steps:
// passwd (the form), account (the account hint), tip (the result text).
class UserRetrieveCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MyTextHolder *email READ email CONSTANT)
    Q_PROPERTY(MyTextHolder *emailCode READ emailCode CONSTANT)
    Q_PROPERTY(MyTextHolder *newPasswd READ newPasswd CONSTANT)
    Q_PROPERTY(MyEmailCodeCountdown *countdown READ countdown CONSTANT)
    Q_PROPERTY(int step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(QString tipText READ tipText NOTIFY stepChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // MyShowType_e of the page; its text form is "MyShowType_e." and the name.
    enum Step { Passwd = 0, Account = 1, Tip = 2 };
    Q_ENUM(Step)

    explicit UserRetrieveCtrl(QObject *parent = nullptr);

    MyTextHolder *email() const { return m_email; }
    MyTextHolder *emailCode() const { return m_emailCode; }
    MyTextHolder *newPasswd() const { return m_newPasswd; }
    MyEmailCodeCountdown *countdown() const { return m_countdown; }
    int step() const { return m_step; }
    void setStep(int step);
    const QString &tipText() const { return m_tipText; }
    bool busy() const { return m_busy->busy(); }

    Q_INVOKABLE MyQmlTask setPasswdTap();
    QCoro::Task<bool> passwdTap();
    QCoro::Task<> setPasswdDo();
    Q_INVOKABLE MyQmlTask getRetrieveEmailCode();
    QCoro::Task<> requestCode();
    Q_INVOKABLE void openEmailCodeHelp() const;

signals:
    void stepChanged();
    void busyChanged();

private:
    MyTextHolder *m_email;
    MyTextHolder *m_emailCode;
    MyTextHolder *m_newPasswd;
    MyEmailCodeCountdown *m_countdown;
    MyBusyFlag *m_busy;
    int m_step = Passwd;
    QString m_tipText;
};

// "/user/bindEmail": binds an e-mail address to the signed-in account.
class UserBindEmailCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MyTextHolder *email READ email CONSTANT)
    Q_PROPERTY(MyTextHolder *emailCode READ emailCode CONSTANT)
    Q_PROPERTY(MyEmailCodeCountdown *countdown READ countdown CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit UserBindEmailCtrl(QObject *parent = nullptr);

    MyTextHolder *email() const { return m_email; }
    MyTextHolder *emailCode() const { return m_emailCode; }
    MyEmailCodeCountdown *countdown() const { return m_countdown; }
    bool busy() const { return m_busy->busy(); }

    Q_INVOKABLE MyQmlTask onBindEmailTap();
    QCoro::Task<bool> bindEmailTap();
    QCoro::Task<> onBindEmailDo();
    Q_INVOKABLE MyQmlTask getBindEmailCode();
    QCoro::Task<> requestCode();

signals:
    void busyChanged();
    void closeRequested(const QVariant &result);

private:
    MyTextHolder *m_email;
    MyTextHolder *m_emailCode;
    MyEmailCodeCountdown *m_countdown;
    MyBusyFlag *m_busy;
};

// "/user/resetPasswd": a new password for the signed-in account, given the old one; the user
// then signs in again with the new one (not waited for).
class UserResetPasswdCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MyTextHolder *oldPasswd READ oldPasswd CONSTANT)
    Q_PROPERTY(MyTextHolder *newPasswd READ newPasswd CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit UserResetPasswdCtrl(QObject *parent = nullptr);

    MyTextHolder *oldPasswd() const { return m_oldPasswd; }
    MyTextHolder *newPasswd() const { return m_newPasswd; }
    bool busy() const { return m_busy->busy(); }

    Q_INVOKABLE MyQmlTask resetPasswdTap();
    QCoro::Task<bool> passwdTap();
    QCoro::Task<> resetPasswdDo();

signals:
    void busyChanged();
    void closeRequested(const QVariant &result);

private:
    MyTextHolder *m_oldPasswd;
    MyTextHolder *m_newPasswd;
    MyBusyFlag *m_busy;
};

// "/user/reset/name": a new user name (the service allows one change in 30 days).
class ResetUserNameCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MyTextHolder *newName READ newName CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit ResetUserNameCtrl(QObject *parent = nullptr);

    MyTextHolder *newName() const { return m_newName; }
    bool busy() const { return m_busy->busy(); }

    Q_INVOKABLE MyQmlTask resetUserNameTap();
    QCoro::Task<bool> nameTap();
    QCoro::Task<> resetUserNameDo();

signals:
    void busyChanged();
    void closeRequested(const QVariant &result);

private:
    MyTextHolder *m_newName;
    MyBusyFlag *m_busy;
};
