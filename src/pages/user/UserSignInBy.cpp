/*
 * Sorts a login text into uid, name or e-mail and signs in; the uid rule comes first, so digits
 * fitting both rules are a uid.
 */
#include "UserSignInBy.h"

#include "GlobalStore.h"
#include "UserStore.h"

QCoro::Task<bool> userSignInBy(QString loginName, QString passwd)
{
    UserStore::SignInOpt opt;
    if (UserRules::reg_uid.hasMatch(loginName))
        opt.uid = loginName.toLongLong();
    else if (UserRules::reg_name.hasMatch(loginName))
        opt.name = loginName;
    else
        opt.email = loginName;
    co_return co_await GlobalStore::user_s()->signIn(std::move(passwd), std::move(opt));
}
