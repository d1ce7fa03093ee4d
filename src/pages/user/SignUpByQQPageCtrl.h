#pragma once

#include "UserPageKit.h"

// The QQ sign-up page "/user/login/signup/qq": with a QQ token (its route argument; nothing else
// obtains one), create an account tied to it, or sign in to an existing account and bind the
// token to it. The token is read once, when the page gets its argument: one that is not a text
// leaves it empty (the store then refuses the sign-up without a request).
//
// Checks run in order with one toast for the first that fails; a success asks to close the page
// with the result true. One busy flag serves the Enter keys and the buttons.
class SignUpByQQPageCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant arguments READ arguments WRITE setArguments NOTIFY argumentsChanged)
    Q_PROPERTY(QString qqToken READ qqToken NOTIFY argumentsChanged)
    Q_PROPERTY(MyTextHolder *loginName READ loginName CONSTANT)
    Q_PROPERTY(MyTextHolder *bindPasswd READ bindPasswd CONSTANT)
    Q_PROPERTY(MyTextHolder *signUpPasswd READ signUpPasswd CONSTANT)
    Q_PROPERTY(MyTextHolder *confirmPasswd READ confirmPasswd CONSTANT)
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    enum Mode { SignUp = 0, Bind = 1 };
    Q_ENUM(Mode)

    explicit SignUpByQQPageCtrl(QObject *parent = nullptr);

    QVariant arguments() const { return m_arguments; }
    void setArguments(const QVariant &arguments);
    const QString &qqToken() const { return m_qqToken; }
    MyTextHolder *loginName() const { return m_loginName; }
    MyTextHolder *bindPasswd() const { return m_bindPasswd; }
    MyTextHolder *signUpPasswd() const { return m_signUpPasswd; }
    MyTextHolder *confirmPasswd() const { return m_confirm; }
    int mode() const { return m_mode; }
    void setMode(int mode);
    bool busy() const { return m_busy->busy(); }

    Q_INVOKABLE MyQmlTask onSignUpTap();
    Q_INVOKABLE MyQmlTask onBindTap();
    QCoro::Task<bool> signUpTap();
    QCoro::Task<bool> bindTap();
    QCoro::Task<> onSignUpDo();
    QCoro::Task<> onBindDo();

signals:
    void argumentsChanged();
    void modeChanged();
    void busyChanged();
    void closeRequested(const QVariant &result);

private:
    QVariant m_arguments;
    bool m_argumentsRead = false;
    QString m_qqToken;
    MyTextHolder *m_loginName;
    MyTextHolder *m_bindPasswd;
    MyTextHolder *m_signUpPasswd;
    MyTextHolder *m_confirm;
    MyBusyFlag *m_busy;
    int m_mode = SignUp;
};
