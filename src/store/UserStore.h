#pragma once

#include "MyStore.h"

// The user store: the signed-in user and the sign-in token.
class UserStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(bool isLogin READ isLogin NOTIFY updated)

public:
    using MyStore::MyStore;
    bool isLogin() const { return m_isLogin; }

private:
    bool m_isLogin = false;
};
