#pragma once

#include "MyStore.h"

#include <QVariantList>

#include <optional>

// The user store: who is signed in. The sign-in token itself lives in the service client
// (MyNet_c::jwtUser), which sends it; this store renews it when the service says it expired.
//
// Settings rows (values as text):
//   1000000 the private sign-in record (UserPrivateEntity_c as JSON): uid, name and the token of
//           the last sign-in; after a sign-out the same record without a token.
//   1000001 the user record as the service last gave it (removed at sign-out).
//   1000002 the auto-sign-in cookie "name=value" (removed at sign-out).
//
// States: signed out (isLogin false, no token in the client; uid -1 until someone signed in)
// and signed in (isLogin true, a token in the client). Every sign-in ends in signIn_todo, which
// puts the token into the client and then waits for the sign-in steps of the playlist and WebDAV
// stores, in that order; every sign-out ends in signOut_todo, which hands over to the playlist
// and WebDAV stores' sign-out steps.
class UserStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool isLogin READ isLogin NOTIFY updated)
    Q_PROPERTY(qint64 uid READ uid NOTIFY updated)
    Q_PROPERTY(QString name READ name NOTIFY updated)

public:
    using MyStore::MyStore;

    static constexpr qint64 userPrivateId = 1000000;
    static constexpr qint64 userInfoId = 1000001;
    // The auto-sign-in cookie the service gave at the last sign-in.
    static constexpr qint64 autoSignInCookieId = 1000002;

    bool isLogin() const { return m_isLogin; }
    // The signed-in user's id (-1 when nobody ever signed in during this run) and name. Both
    // stay after a sign-out, as the account pages show them.
    qint64 uid() const { return m_uid; }
    const QString &name() const { return m_name; }

    // Start-up: a stored sign-in record with a token signs its user in again (no request checks
    // the token first: it counts until the service answers 4000), then waits for signIn_todo.
    // A record that cannot be read starts the run signed out.
    QCoro::Task<> initDo() override;

    // Hands the service client its sign-in refresh (flushSignIn) and what to do when a refresh
    // fails (the user is signed out for this run).
    void onInit() override;

    // Renews an expired sign-in: with the stored auto-sign-in cookie it posts
    // "/api/user/login/auto_signin" (no toasts, no refresh of its own) and takes the answer's
    // "JwtUser" (and "uid" and "name" when given) as the new sign-in. True when a new token is
    // set; signIn_todo then runs without being waited for.
    QCoro::Task<bool> flushSignIn();
    // After every sign-in: signed in at once, the token into the service client, then the
    // playlist and WebDAV stores' sign-in steps (isInitApp: the sign-in at start-up), waited for.
    QCoro::Task<> signIn_todo(QString token, bool isInitApp = false);
    // A sign-in completed with this token (uid and name as they are); signIn_todo not waited for.
    void signInDone(const QString &token);
    // After a sign-out: the token cleared, the playlist store's sign-out steps, rows 1000001 and
    // 1000002 removed, row 1000000 rewritten without its token, signed out.
    void signOut_todo();
    // The user signs out: signOut_todo, then the toast "已退出登录".
    Q_INVOKABLE void signOut();

    void setUser(qint64 uid, const QString &name);

    // Users of the service matching the keyword, as rows of the user list. The account calls
    // are not built yet: it logs that, shows the service's unavailable message and answers
    // nothing.
    virtual QCoro::Task<std::optional<QVariantList>> load_search(QString keyword);

private:
    // The service refused to renew the sign-in: signed out for this run, the stored record and
    // cookie kept, so that the next start can try again.
    void signedOutByService();
    void setLogin(bool on);

    bool m_isLogin = false;
    qint64 m_uid = -1;
    QString m_name;
};
