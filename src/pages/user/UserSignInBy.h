#pragma once

#include <QCoroTask>
#include <QString>

// Signs in with a login name as the sign-in forms take it: 1 to 10 digits are a uid, a name by
// the name rule is a name, anything else an e-mail address. The store's result.
QCoro::Task<bool> userSignInBy(QString loginName, QString passwd);
