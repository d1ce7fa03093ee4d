#pragma once

#include "MyStore.h"

// The user store: the signed-in user. The sign-in token itself lives in the service client
// (MyNet_c::jwtUser), which sends it; this store renews it when the service says it expired.
class UserStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool isLogin READ isLogin NOTIFY updated)

public:
    using MyStore::MyStore;

    // The auto-sign-in cookie the service gave at the last sign-in.
    static constexpr qint64 autoSignInCookieId = 1000002;

    bool isLogin() const { return m_isLogin; }

    // Hands the service client its sign-in refresh (flushSignIn) and what to do when a refresh
    // fails (the user is signed out).
    void onInit() override;

    // Renews an expired sign-in: with the stored auto-sign-in cookie it posts
    // "/api/user/login/auto_signin" (no toasts, no refresh of its own) and takes the answer's
    // "JwtUser" as the new token. True when a new token is set.
    QCoro::Task<bool> flushSignIn();
    // A sign-in completed with this token.
    void signInDone(const QString &token);
    // The sign-in is gone (the service refused to renew it): signed out, token cleared.
    void signOut();

private:
    bool m_isLogin = false;
};
