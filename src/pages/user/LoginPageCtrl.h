#pragma once

#include "UserPageKit.h"

// The sign-in and sign-up page "/user/login": one opening of the page. The login name serves
// both modes (it starts with the name of the last signed-in user); each mode keeps its own
// passwords; the agreement, the busy flag and the code countdown carry over a switch of mode.
//
// A submission checks its fields in order, and the first that fails shows its toast and ends it
// (nothing is sent); a sign-in by a name of 1 to 10 digits goes by uid, else by a name, else by
// e-mail. When the store succeeds the page asks to close (closeRequested). Enter in a field and
// the big button run through one busy flag: a submission never runs twice at once.
class LoginPageCtrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MyTextHolder *loginName READ loginName CONSTANT)
    Q_PROPERTY(MyTextHolder *signInPasswd READ signInPasswd CONSTANT)
    Q_PROPERTY(MyTextHolder *signUpPasswd READ signUpPasswd CONSTANT)
    Q_PROPERTY(MyTextHolder *confirmPasswd READ confirmPasswd CONSTANT)
    Q_PROPERTY(MyTextHolder *email READ email CONSTANT)
    Q_PROPERTY(MyTextHolder *emailCode READ emailCode CONSTANT)
    Q_PROPERTY(MyEmailCodeCountdown *countdown READ countdown CONSTANT)
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool agreement READ agreement WRITE setAgreement NOTIFY agreementChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // LoginShowType: its text form is "LoginShowType." and the name.
    enum Mode { SignIn = 0, SignUp = 1 };
    Q_ENUM(Mode)

    explicit LoginPageCtrl(QObject *parent = nullptr);

    MyTextHolder *loginName() const { return m_loginName; }
    MyTextHolder *signInPasswd() const { return m_signInPasswd; }
    MyTextHolder *signUpPasswd() const { return m_signUpPasswd; }
    MyTextHolder *confirmPasswd() const { return m_confirm; }
    MyTextHolder *email() const { return m_email; }
    MyTextHolder *emailCode() const { return m_emailCode; }
    MyEmailCodeCountdown *countdown() const { return m_countdown; }
    int mode() const { return m_mode; }
    void setMode(int mode);
    bool agreement() const { return m_agreement; }
    void setAgreement(bool on);
    bool busy() const { return m_busy->busy(); }

    static QString modeName(int mode);

    // The guarded submissions (Enter keys, the big button).
    Q_INVOKABLE MyQmlTask onSignInTap();
    Q_INVOKABLE MyQmlTask onSignUpTap();
    QCoro::Task<bool> signInTap();
    QCoro::Task<bool> signUpTap();
    // The checks and calls themselves.
    QCoro::Task<> onSignInDo();
    QCoro::Task<> onSignUpDo();
    // The code button.
    Q_INVOKABLE MyQmlTask getBindEmailCode();
    QCoro::Task<> requestCode();

    Q_INVOKABLE void openAgreement() const;
    Q_INVOKABLE void openPrivacy() const;
    Q_INVOKABLE void openEmailCodeHelp() const;

signals:
    void modeChanged();
    void agreementChanged();
    void busyChanged();
    // The page closes (with this result).
    void closeRequested(const QVariant &result);

private:
    MyTextHolder *m_loginName;
    MyTextHolder *m_signInPasswd;
    MyTextHolder *m_signUpPasswd;
    MyTextHolder *m_confirm;
    MyTextHolder *m_email;
    MyTextHolder *m_emailCode;
    MyEmailCodeCountdown *m_countdown;
    MyBusyFlag *m_busy;
    int m_mode = SignIn;
    bool m_agreement = false;
};
